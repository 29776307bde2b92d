/*
 * Reads a line-based model description into an SModelDescription, then turns that description into
 * CModelFileData. ParseModelDescription feeds each line to a CParser, which drops text after '#',
 * splits the rest on whitespace and sends it to the handler for its keyword. Shape statements
 * build their mesh at once in the shape's own coordinates and keep a base placement. A later pose
 * line can override that placement for one frame on the most recent shape or tag. BuildModelData
 * then places every shape in every frame and writes the vertices frame by frame, with one shared
 * index list and per-frame tag matrices.
 */
#include "ModelDescription.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/MathUtil.h"

namespace {

// Upper bounds for the frames statement and for every whole-number count option; the error
// messages spell these values out as 256 and 512.
constexpr int kMaxFrames = 256;
constexpr int kMaxSegments = 512;

float Radians(float fDegrees) { return fDegrees * kPi / 180.0f; }

// The options of one statement: each named option with its numbers.
struct SOptions {
    // Each option name maps to the numbers that followed it. A repeated option overwrites the
    // earlier one, so the last occurrence wins.
    std::map<std::string, std::vector<float>> values;

    int Has(const char* pszName) const { return values.count(pszName) != 0; }
    float Number(const char* pszName, float fDefault = 0.0f) const
    {
        auto it = values.find(pszName);
        // Reads only the first number. It is used for options whose arity is 1; an absent option
        // yields the default.
        return it == values.end() ? fDefault : it->second[0];
    }
    CVector3 Vector(const char* pszName, const CVector3& vDefault) const
    {
        auto it = values.find(pszName);
        // Used only for options of arity 3 (at, rot, scale, half), so the three elements are
        // always present when the option was given.
        return it == values.end() ? vDefault : CVector3(it->second[0], it->second[1], it->second[2]);
    }
};

// Options of this arity take every number that follows them (at least one).
constexpr int kVariableArity = -1;
// Upper bound on the numbers a variable-arity option may collect, checked in ReadOptions.
constexpr int kMaxListNumbers = 512;

// 1 when a token reads as a number as a whole.
int IsNumberToken(const std::string& token)
{
    // Only the end pointer matters. A token counts as a number only when strtod consumes all of
    // it, so an option name such as "segments" ends a variable-length list.
    char* pEnd = nullptr;
    std::strtod(token.c_str(), &pEnd);
    return !token.empty() && *pEnd == '\0';
}

// The number of values each option takes.
int OptionArity(const std::string& name)
{
    // A name missing from this table yields 0, which ReadOptions reports as an unknown option. No
    // listed option has arity 0.
    static const std::map<std::string, int> arity = {{"size", 3},
                                                     {"radius", 1},
                                                     {"length", 1},
                                                     {"segments", 1},
                                                     {"rings", 1},
                                                     {"tube", 1},
                                                     {"sides", 1},
                                                     {"teeth", 1},
                                                     {"depth", 1},
                                                     {"thickness", 1},
                                                     {"at", 3},
                                                     {"rot", 3},
                                                     {"scale", 3},
                                                     {"uvscale", 2},
                                                     {"uvoffset", 2},
                                                     {"planar", 1},
                                                     {"half", 3},
                                                     {"rotz", 1},
                                                     {"arc", 1},
                                                     {"profile", kVariableArity},
                                                     {"points", kVariableArity}};
    auto it = arity.find(name);
    return it == arity.end() ? 0 : it->second;
}

class CParser {
public:
    CParser(const std::string& fileName, SModelDescription* pModel, std::string* pError)
        : m_fileName(fileName), m_pModel(pModel), m_pError(pError)
    {
    }

    // Returns 1 to go on and 0 after Fail has set the error. A blank or comment-only line is
    // accepted without effect. The keywords text, frames, tag and pose are dispatched before
    // option reading because their second token is not an option name. Every other keyword has its
    // tokens from index 1 on read as options.
    int Line(const std::string& line, int nLine)
    {
        m_nLine = nLine;
        std::string content = line.substr(0, line.find('#'));
        std::istringstream words(content);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;) tokens.push_back(word);
        if (tokens.empty()) return 1;
        const std::string& keyword = tokens[0];
        // Gets the untokenised content so that spaces inside the text survive.
        if (keyword == "text") return Text(content);
        if (keyword == "frames") return Frames(tokens);
        if (keyword == "tag") return Tag(tokens);
        if (keyword == "pose") return Pose(tokens);
        SOptions options;
        if (!ReadOptions(tokens, 1, &options)) return 0;
        if (keyword == "csphere") return CollisionSphere(options);
        if (keyword == "cbox") return CollisionBox(options);
        return Shape(keyword, options);
    }

private:
    // Writes "file:line: reason" into the caller's string and returns 0, so handlers can end with
    // return Fail(...).
    int Fail(const std::string& reason)
    {
        *m_pError = m_fileName + ":" + std::to_string(m_nLine) + ": " + reason;
        return 0;
    }

    int ParseNumber(const std::string& token, float* pf)
    {
        char* pEnd = nullptr;
        const double d = std::strtod(token.c_str(), &pEnd);
        // Rejects empty or partly numeric tokens, infinities, NaN and magnitudes above 1e6. For
        // example, "2.5x" and "1e7" both fail.
        if (token.empty() || *pEnd != '\0' || !std::isfinite(d) || std::fabs(d) > 1e6)
            return Fail("\"" + token + "\" is not a number");
        *pf = static_cast<float>(d);
        return 1;
    }

    int ReadOptions(const std::vector<std::string>& tokens, size_t nFirst, SOptions* pOptions)
    {
        for (size_t i = nFirst; i < tokens.size();) {
            const std::string& name = tokens[i];
            int nArity = OptionArity(name);
            if (nArity == 0) return Fail("unknown option \"" + name + "\"");
            if (nArity == kVariableArity) {
                nArity = 0;
                // Counts the numeric tokens right after the name. For "profile 0 0 1 0 1 2
                // segments 8" the count stops at 6, just before "segments".
                while (i + 1 + static_cast<size_t>(nArity) < tokens.size() &&
                       IsNumberToken(tokens[i + 1 + static_cast<size_t>(nArity)]))
                    ++nArity;
                if (nArity == 0 || nArity > kMaxListNumbers)
                    return Fail("option \"" + name + "\" needs 1 to 512 numbers");
            }
            // Checks that the option name is followed by nArity more tokens. For tokens "box at 1
            // 2" with i = 1 and arity 3, 1 + 3 >= 4 reports the shortage.
            if (i + static_cast<size_t>(nArity) >= tokens.size())
                return Fail("option \"" + name + "\" needs " + std::to_string(nArity) + " numbers");
            std::vector<float> values(static_cast<size_t>(nArity));
            for (int k = 0; k < nArity; ++k)
                if (!ParseNumber(tokens[i + 1 + static_cast<size_t>(k)], &values[static_cast<size_t>(k)]))
                    return 0;
            pOptions->values[name] = values;
            // Skips the name and its numbers, landing on the next option name.
            i += 1 + static_cast<size_t>(nArity);
        }
        return 1;
    }

    int Text(const std::string& content)
    {
        // The first "text" in the content is the keyword itself, because the line's first token is
        // "text". Skipping its 4 letters and then blanks leaves the free text. Trailing blanks and
        // a carriage return are trimmed.
        size_t nStart = content.find("text") + 4;
        nStart = content.find_first_not_of(" \t", nStart);
        std::string text = nStart == std::string::npos ? std::string() : content.substr(nStart);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
            text.pop_back();
        if (text.size() > static_cast<size_t>(kModelTextSize))
            return Fail("the text is longer than 64 characters");
        m_pModel->text = text;
        return 1;
    }

    int Frames(const std::vector<std::string>& tokens)
    {
        float f = 0.0f;
        if (tokens.size() != 2 || !ParseNumber(tokens[1], &f)) return Fail("frames needs one number");
        // The value is parsed as a float, so "frames 2.5" is rejected by the floor comparison.
        if (f < 1.0f || f > static_cast<float>(kMaxFrames) || f != std::floor(f))
            return Fail("frames must be a whole number from 1 to 256");
        // Poses are checked against nFrames when they are read, so the frame count must be fixed
        // before any shape or tag exists.
        if (!m_pModel->aShapes.empty() || !m_pModel->aTags.empty())
            return Fail("frames must come before shapes and tags");
        m_pModel->nFrames = static_cast<int>(f);
        return 1;
    }

    // Each of at, rot and scale falls back to the matching field of start. Pose passes the item's
    // base placement as start, so a pose changes only the options it names.
    int ReadPlacement(const SOptions& options, const SPlacement& start, SPlacement* pPlacement)
    {
        *pPlacement = start;
        pPlacement->vAt = options.Vector("at", start.vAt);
        pPlacement->vRotation = options.Vector("rot", start.vRotation);
        pPlacement->vScale = options.Vector("scale", start.vScale);
        // A positive scale on every axis, combined with rotations, keeps the placement matrix from
        // mirroring, which TransformMesh requires.
        if (pPlacement->vScale.x <= 0.0f || pPlacement->vScale.y <= 0.0f || pPlacement->vScale.z <= 0.0f)
            return Fail("scale must be positive in every axis");
        return 1;
    }

    int Tag(const std::vector<std::string>& tokens)
    {
        if (tokens.size() < 2) return Fail("tag needs a name");
        STagDescription tag;
        tag.name = tokens[1];
        if (tag.name.size() > static_cast<size_t>(kModelTagNameSize))
            return Fail("tag names have at most 16 characters");
        // Tag names must be unique; the comparison is exact and case-sensitive.
        for (const STagDescription& other : m_pModel->aTags)
            if (other.name == tag.name) return Fail("tag \"" + tag.name + "\" is named twice");
        SOptions options;
        if (!ReadOptions(tokens, 2, &options) || !ReadPlacement(options, SPlacement(), &tag.placement.base))
            return 0;
        m_pModel->aTags.push_back(tag);
        // Points into the vector element. ParseModelDescription reserved room for one item per
        // line, so later push_backs do not move it.
        m_pLastPosed = &m_pModel->aTags.back().placement;
        return 1;
    }

    int Pose(const std::vector<std::string>& tokens)
    {
        float f = 0.0f;
        if (tokens.size() < 2 || !ParseNumber(tokens[1], &f)) return Fail("pose needs a frame number");
        // The frame must be a whole number in 0..nFrames-1. With frames 4, "pose 4" is rejected
        // and "pose 3" accepted.
        if (f < 0.0f || f >= static_cast<float>(m_pModel->nFrames) || f != std::floor(f))
            return Fail("pose frame " + tokens[1] + " is not one of the model's frames");
        if (!m_pLastPosed) return Fail("pose needs a shape or tag before it");
        SOptions options;
        SPlacement placement;
        if (!ReadOptions(tokens, 2, &options) || !ReadPlacement(options, m_pLastPosed->base, &placement))
            return 0;
        // Replaces any earlier pose for the same frame. Example: a shape with "at 1 2 3" and then
        // "pose 2 rot 0 0 90" stays at (1, 2, 3) in frame 2 but turns 90 degrees about z there.
        m_pLastPosed->poses[static_cast<int>(f)] = placement;
        return 1;
    }

    int CollisionSphere(const SOptions& options)
    {
        CModelSphere sphere;
        sphere.vCentre = options.Vector("at", CVector3());
        // An absent radius yields 0 and is rejected below, so radius is required.
        sphere.fRadius = options.Number("radius");
        if (sphere.fRadius <= 0.0f) return Fail("csphere needs a positive radius");
        m_pModel->aSpheres.push_back(sphere);
        return 1;
    }

    int CollisionBox(const SOptions& options)
    {
        COrientedBox box;
        box.vCentre = options.Vector("at", CVector3());
        box.vHalfExtents = options.Vector("half", CVector3());
        if (box.vHalfExtents.x <= 0.0f || box.vHalfExtents.y <= 0.0f || box.vHalfExtents.z <= 0.0f)
            return Fail("cbox needs positive half extents");
        // rotz turns the box about z only; its third axis stays +z. With rotz 90, the first axis
        // is about (0, 1, 0) and the second about (-1, 0, 0).
        const float a = Radians(options.Number("rotz"));
        box.aAxes[0] = CVector3(FloatCos(a), FloatSin(a), 0.0f);
        box.aAxes[1] = CVector3(-FloatSin(a), FloatCos(a), 0.0f);
        box.aAxes[2] = CVector3(0.0f, 0.0f, 1.0f);
        m_pModel->aBoxes.push_back(box);
        return 1;
    }

    // An absent option takes nDefault. The value must be a whole number from nMinimum to
    // kMaxSegments, so "segments 2" fails for a cylinder, whose minimum is 3.
    int Count(const SOptions& options, const char* pszName, int nDefault, int nMinimum, int* pn)
    {
        const float f = options.Number(pszName, static_cast<float>(nDefault));
        if (f < static_cast<float>(nMinimum) || f > static_cast<float>(kMaxSegments) || f != std::floor(f))
            return Fail(std::string(pszName) + " must be a whole number from " + std::to_string(nMinimum) +
                        " to 512");
        *pn = static_cast<int>(f);
        return 1;
    }

    int Positive(const SOptions& options, const char* pszName, float* pf)
    {
        *pf = options.Number(pszName);
        // The absent default of 0 fails this test, so every option read through Positive is
        // required.
        if (!(*pf > 0.0f)) return Fail(std::string(pszName) + " must be positive");
        return 1;
    }

    int Size(const SOptions& options, CVector3* pSize)
    {
        *pSize = options.Vector("size", CVector3());
        if (pSize->x <= 0.0f || pSize->y <= 0.0f || pSize->z <= 0.0f) return Fail("size must be positive");
        return 1;
    }

    int MakeMesh(const std::string& keyword, const SOptions& options, SMesh* pMesh)
    {
        CVector3 vSize;
        float r = 0.0f, l = 0.0f;
        int n = 0, m = 0;
        // The two keywords share MakeBox; plank maps its texture by size in model units and box
        // maps each face 0..1.
        if (keyword == "box" || keyword == "plank") {
            if (!Size(options, &vSize)) return 0;
            *pMesh = MakeBox(vSize, keyword == "plank" ? kUnitMapping : kBoxMapping);
        } else if (keyword == "wedge") {
            if (!Size(options, &vSize)) return 0;
            *pMesh = MakeWedge(vSize);
        } else if (keyword == "cylinder") {
            if (!Positive(options, "radius", &r) || !Positive(options, "length", &l) ||
                !Count(options, "segments", 16, 3, &n))
                return 0;
            *pMesh = MakeCylinder(r, l, n);
        } else if (keyword == "sphere") {
            if (!Positive(options, "radius", &r) || !Count(options, "segments", 16, 3, &n) ||
                !Count(options, "rings", 8, 2, &m))
                return 0;
            *pMesh = MakeSphere(r, n, m);
        } else if (keyword == "torus") {
            if (!Positive(options, "radius", &r) || !Positive(options, "tube", &l) ||
                !Count(options, "segments", 24, 3, &n) || !Count(options, "sides", 12, 3, &m))
                return 0;
            // Requires the tube radius to be below the ring radius, so the ring's inner edge stays
            // away from the axis.
            if (l >= r) return Fail("the tube must be thinner than the radius");
            const float fArc = options.Number("arc", 360.0f);
            if (!(fArc > 0.0f) || fArc > 360.0f) return Fail("arc must be above 0 and at most 360 degrees");
            *pMesh = MakeTorus(r, l, n, m, fArc);
        } else if (keyword == "gear") {
            float d = 0.0f;
            if (!Positive(options, "radius", &r) || !Count(options, "teeth", 12, 3, &n) ||
                !Positive(options, "depth", &d) || !Positive(options, "thickness", &l))
                return 0;
            if (d >= r) return Fail("the teeth must be shallower than the radius");
            *pMesh = MakeGear(r, n, d, l);
        } else if (keyword == "lathe") {
            if (!Count(options, "segments", 16, 3, &n) || !LatheProfile(options)) return 0;
            *pMesh = MakeLathe(options.values.at("profile"), n);
        } else if (keyword == "prism") {
            if (!Positive(options, "depth", &l) || !ConvexPoints(options)) return 0;
            *pMesh = MakePrism(options.values.at("points"), l);
        } else {
            return Fail("unknown statement \"" + keyword + "\"");
        }
        return 1;
    }

    // A lathe profile: pairs of radius and height, at least two, radii not
    // negative, no segment of length 0, the axis touched only at the ends.
    // Heights may fall again, so that a profile can turn down into a hollow
    // (the inside of a bucket).
    int LatheProfile(const SOptions& options)
    {
        if (!options.Has("profile")) return Fail("lathe needs a profile");
        const std::vector<float>& p = options.values.at("profile");
        if (p.size() < 4 || p.size() % 2 != 0)
            return Fail("a profile is at least two pairs of radius and height");
        for (size_t k = 0; k < p.size(); k += 2) {
            if (p[k] < 0.0f) return Fail("profile radii must not be negative");
            // Only neighbouring pairs are compared, so a point may reappear later in the profile,
            // for example on the way back down into a hollow.
            if (k >= 2 && p[k] == p[k - 2] && p[k + 1] == p[k - 1]) return Fail("profile points repeat");
            // The first and last pairs (k == 0 and k + 2 == size) are exempt, so only the ends may
            // sit at radius 0.
            if (k >= 2 && k + 2 < p.size() && p[k] == 0.0f)
                return Fail("only the ends of a profile may touch the axis");
        }
        return 1;
    }

    // Prism points: at least three (x, y) pairs forming a convex polygon.
    int ConvexPoints(const SOptions& options)
    {
        if (!options.Has("points")) return Fail("prism needs points");
        const std::vector<float>& p = options.values.at("points");
        if (p.size() < 6 || p.size() % 2 != 0) return Fail("a prism needs at least three pairs of x and y");
        const size_t n = p.size() / 2;
        int nSign = 0;
        for (size_t k = 0; k < n; ++k) {
            const size_t a = k, b = (k + 1) % n, c = (k + 2) % n;
            // Computes the z part of the cross product of edge a→b and edge b→c. For the square
            // (0,0), (1,0), (1,1), (0,1), the corner at (1,0) gives 1·1 − 0·0 = 1. The modulo
            // wraps the last corners round to the start.
            const float fCross = (p[2 * b] - p[2 * a]) * (p[2 * c + 1] - p[2 * b + 1]) -
                                 (p[2 * b + 1] - p[2 * a + 1]) * (p[2 * c] - p[2 * b]);
            const int nTurn = fCross > 0.0f ? 1 : (fCross < 0.0f ? -1 : 0);
            if (nTurn == 0) return Fail("prism points must not lie on one line or repeat");
            // Every corner must turn the same way as the first, which accepts either winding.
            if (nSign != 0 && nTurn != nSign) return Fail("prism points must form a convex polygon");
            nSign = nTurn;
        }
        return 1;
    }

    int Shape(const std::string& keyword, const SOptions& options)
    {
        SShapeDescription shape;
        shape.nLine = m_nLine;
        if (!MakeMesh(keyword, options, &shape.mesh)) return 0;
        // Planar mapping runs before uvscale and uvoffset, so those then scale and shift the
        // planar coordinates. ScaleTextureCoordinates is always called; with neither option it
        // uses the identity values 1, 1, 0, 0.
        if (options.Has("planar")) {
            const float fSize = options.Number("planar");
            if (!(fSize > 0.0f)) return Fail("planar needs a positive size");
            MapPlanar(&shape.mesh, fSize);
        }
        const auto scale = options.values.find("uvscale");
        const auto offset = options.values.find("uvoffset");
        ScaleTextureCoordinates(&shape.mesh, scale == options.values.end() ? 1.0f : scale->second[0],
                                scale == options.values.end() ? 1.0f : scale->second[1],
                                offset == options.values.end() ? 0.0f : offset->second[0],
                                offset == options.values.end() ? 0.0f : offset->second[1]);
        // The placement is only recorded here; the mesh stays in its own coordinates until
        // BuildModelData places it for each frame.
        if (!ReadPlacement(options, SPlacement(), &shape.placement.base)) return 0;
        m_pModel->aShapes.push_back(shape);
        m_pLastPosed = &m_pModel->aShapes.back().placement;
        return 1;
    }

    std::string m_fileName;
    SModelDescription* m_pModel;
    std::string* m_pError;
    SPosedPlacement* m_pLastPosed = nullptr;
    int m_nLine = 0;
};

} // namespace

CMatrix SPlacement::ToMatrix() const
{
    CMatrix scale, rx, ry, rz, translation;
    scale.SetScale(vScale.x, vScale.y, vScale.z);
    rx.SetRotationX(Radians(vRotation.x));
    ry.SetRotationY(Radians(vRotation.y));
    rz.SetRotationZ(Radians(vRotation.z));
    translation.SetTranslation(vAt);
    // Multiplies scale, X, Y and Z rotations and translation in that order, with angles converted
    // from degrees.
    return scale * rx * ry * rz * translation;
}

const SPlacement& SPosedPlacement::InFrame(int nFrame) const
{
    auto it = poses.find(nFrame);
    // A frame without its own pose uses the base placement.
    return it == poses.end() ? base : it->second;
}

int ParseModelDescription(const std::string& text, const std::string& fileName, SModelDescription* pModel,
                          std::string* pError)
{
    *pModel = SModelDescription();
    // Shapes and tags are kept in vectors that grow: reserve so that the
    // parser's pointer to the last posed item stays valid.
    size_t nLines = 1;
    // Counts newlines plus one. Each line adds at most one shape or tag, so this bounds both
    // vectors.
    for (char c : text) nLines += c == '\n';
    pModel->aShapes.reserve(nLines);
    pModel->aTags.reserve(nLines);
    CParser parser(fileName, pModel, pError);
    std::istringstream lines(text);
    int nLine = 0;
    // Lines are numbered from 1 for error messages, and parsing stops at the first line that
    // fails.
    for (std::string line; std::getline(lines, line);)
        if (!parser.Line(line, ++nLine)) return 0;
    return 1;
}

int BuildModelData(const SModelDescription& model, CModelFileData* pData, std::string* pError)
{
    *pData = CModelFileData();
    pData->nVersion = kModelVersionWithVolumes;
    pData->SetText(model.text.c_str());
    pData->nFrames = static_cast<uint32_t>(model.nFrames);
    uint64_t nVertices = 0;
    for (const SShapeDescription& shape : model.aShapes) {
        for (uint32_t nIndex : shape.mesh.aIndices)
            pData->aIndices.push_back(static_cast<uint16_t>(nVertices + nIndex));
        nVertices += shape.mesh.aVertices.size();
        // Checked after each shape, so the error comes as soon as the running total passes the
        // limit.
        if (nVertices > kModelMaxVertices) {
            *pError = "the model has more than 65536 vertices";
            return 0;
        }
    }
    if (pData->aIndices.empty()) {
        *pError = "the model has no triangles";
        return 0;
    }
    // Vertices are stored frame-major. With 32 vertices per frame, frame f occupies entries 32f to
    // 32f + 31, in the same shape order as the index offsets above.
    pData->nVerticesPerFrame = static_cast<uint32_t>(nVertices);
    pData->nTriangles = static_cast<uint32_t>(pData->aIndices.size() / 3);
    for (int f = 0; f < model.nFrames; ++f) {
        for (const SShapeDescription& shape : model.aShapes) {
            // TransformMesh keeps the triangles as they are, which relies on ReadPlacement's
            // positive-scale check so that no placement mirrors.
            const SMesh placed = TransformMesh(shape.mesh, shape.placement.InFrame(f).ToMatrix());
            for (const SMeshVertex& v : placed.aVertices)
                pData->aVertices.push_back(SVertexPNT1{v.vPosition.x, v.vPosition.y, v.vPosition.z,
                                                       v.vNormal.x, v.vNormal.y, v.vNormal.z, v.u, v.v});
        }
        // Each frame appends nTags matrices in tag order, matching the order of the names written
        // below.
        for (const STagDescription& tag : model.aTags)
            pData->aTagMatrices.push_back(tag.placement.InFrame(f).ToMatrix());
    }
    pData->nTags = static_cast<uint32_t>(model.aTags.size());
    for (const STagDescription& tag : model.aTags) {
        CModelTagName name;
        name.Set(tag.name.c_str());
        pData->aTagNames.push_back(name);
    }
    // Collision spheres and boxes are copied unchanged; they are not placed per frame.
    pData->aSpheres = model.aSpheres;
    pData->aBoxes = model.aBoxes;
    return 1;
}
