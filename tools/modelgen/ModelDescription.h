#pragma once
// The model generator's description files: a small line-based text of our
// own from which tools/modelgen builds UCM1 models.
//
// One statement per line; "#" starts a comment; words are separated by
// blanks. Numbers are in model units and degrees. Statements:
//
//   text <words...>             the file's text field (at most 64 characters)
//   frames <n>                  animation frames (1 to 256, default 1)
//   box      size x y z         a box, each face mapped 0..1
//   plank    size x y z         a box mapped by size, so the grain repeats
//   wedge    size x y z         a ramp rising to the right in the x-y plane
//   cylinder radius r length l segments n          about the z axis
//   sphere   radius r segments n rings m
//   torus    radius r tube t segments n sides m [arc a]  a ring about the z axis; with
//                               an arc below 360 only that part, from +x towards +y, ends closed
//   lathe    segments n profile r0 y0 r1 y1 ...   a body of revolution about the y axis from
//                               (radius, height) pairs, outside first (the profile may turn
//                               down into a hollow); ends of radius 0 are points,
//                               others get flat discs, so the mesh is always closed
//   prism    depth d points x0 y0 x1 y1 ...       a convex polygon in x-y, d deep along z
//   gear     radius r teeth n depth d thickness t  a gear wheel about the z axis
//   tag <name>                  an attachment point (name at most 16 characters)
//   pose <frame>                the last shape's or tag's placement in one frame
//   csphere radius r            a collision sphere
//   cbox half x y z [rotz a]    a collision box turned about z (its z axis stays (0, 0, 1))
//
// Shapes, tags, poses and collision volumes take the placement options
// "at x y z" (translation), "rot x y z" (turns about x, then y, then z) and,
// for shapes, tags and poses, "scale x y z" (positive: no mirroring). A pose
// starts from the placement of its shape or tag and changes what it names.
// Shapes also take "uvscale u v", "uvoffset u v" and "planar s" (texture
// coordinates from the x-y position in units of s, before placement).
#include <map>
#include <string>
#include <vector>

#include "MeshShapes.h"
#include "graphics/ModelFile.h"

struct SPlacement {
    CVector3 vAt;
    CVector3 vRotation; // degrees
    CVector3 vScale = CVector3(1.0f, 1.0f, 1.0f);
    // scale, then the turns about x, y and z, then the translation.
    CMatrix ToMatrix() const;
};

// A placement with per-frame replacements.
struct SPosedPlacement {
    SPlacement base;
    std::map<int, SPlacement> poses;
    const SPlacement& InFrame(int nFrame) const;
};

struct SShapeDescription {
    SMesh mesh; // in the shape's own coordinates, texture mapping applied
    SPosedPlacement placement;
    int nLine = 0;
};

struct STagDescription {
    std::string name;
    SPosedPlacement placement;
};

struct SModelDescription {
    std::string text;
    int nFrames = 1;
    std::vector<SShapeDescription> aShapes;
    std::vector<STagDescription> aTags;
    std::vector<CModelSphere> aSpheres;
    std::vector<COrientedBox> aBoxes;
};

// Parses a description; on error answers 0 with "<file>:<line>: <reason>".
int ParseModelDescription(const std::string& text, const std::string& fileName, SModelDescription* pModel,
                          std::string* pError);

// Builds the file data: every shape placed in every frame, the tag matrices
// per frame, the volumes; 0 with the reason when the model has no triangles
// or more than 65536 vertices per frame.
int BuildModelData(const SModelDescription& model, CModelFileData* pData, std::string* pError);
