// modelgen: builds the game's UCM1 models from description files (see
// ModelDescription.h) and writes each as <name>.ucm into an output folder.
//
//   modelgen <output folder> <description files...>
//
// Every model is written to a temporary file beside its target and renamed
// into place, then read back: its size must equal the file-size formula and
// its content what was meant to be written. Exits with 1 and a message
// naming the file and line when a description is wrong or a check fails.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ModelDescription.h"

namespace {

template <typename T> bool SameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameVolumes(const CModelFileData& a, const CModelFileData& b)
{
    if (a.aSpheres.size() != b.aSpheres.size() || a.aBoxes.size() != b.aBoxes.size()) return false;
    for (size_t i = 0; i < a.aSpheres.size(); ++i)
        if (a.aSpheres[i].vCentre != b.aSpheres[i].vCentre || a.aSpheres[i].fRadius != b.aSpheres[i].fRadius)
            return false;
    for (size_t i = 0; i < a.aBoxes.size(); ++i) {
        const COrientedBox& x = a.aBoxes[i];
        const COrientedBox& y = b.aBoxes[i];
        if (x.vCentre != y.vCentre || x.vHalfExtents != y.vHalfExtents || x.aAxes[0] != y.aAxes[0] ||
            x.aAxes[1] != y.aAxes[1] || x.aAxes[2] != y.aAxes[2])
            return false;
    }
    return true;
}

// Reads the written file back and compares it with what was meant.
int CheckWrittenModel(const std::string& path, const CModelFileData& meant, std::string* pError)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    if (static_cast<int64_t>(bytes.size()) != GetModelFileSize(meant)) {
        *pError = "the file has " + std::to_string(bytes.size()) + " bytes, the size formula " +
                  std::to_string(GetModelFileSize(meant));
        return 0;
    }
    CModelFileData read;
    if (!ParseModelFile(bytes.data(), bytes.size(), &read, pError)) return 0;
    const bool bSame =
        read.nVersion == meant.nVersion && std::memcmp(read.acText, meant.acText, kModelTextSize) == 0 &&
        read.nFrames == meant.nFrames && read.nTriangles == meant.nTriangles &&
        read.nVerticesPerFrame == meant.nVerticesPerFrame && read.nTags == meant.nTags &&
        SameBytes(read.aIndices, meant.aIndices) && SameBytes(read.aVertices, meant.aVertices) &&
        SameBytes(read.aTagNames, meant.aTagNames) && SameBytes(read.aTagMatrices, meant.aTagMatrices) &&
        SameVolumes(read, meant);
    if (!bSame) *pError = "the file read back differs from the model";
    return bSame ? 1 : 0;
}

int MakeModel(const std::filesystem::path& description, const std::filesystem::path& outputFolder)
{
    std::ifstream file(description, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "modelgen: cannot read %s\n", description.string().c_str());
        return 0;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SModelDescription model;
    CModelFileData data;
    std::string error;
    const std::string output = (outputFolder / description.stem()).string() + ".ucm";
    // The parser's messages name the file and line themselves.
    if (!ParseModelDescription(text, description.string(), &model, &error)) {
        std::fprintf(stderr, "modelgen: %s\n", error.c_str());
        return 0;
    }
    if (!BuildModelData(model, &data, &error) || !WriteModelFile(output.c_str(), data, &error) ||
        !CheckWrittenModel(output, data, &error)) {
        std::fprintf(stderr, "modelgen: %s: %s\n", description.string().c_str(), error.c_str());
        return 0;
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: modelgen <output folder> <description files...>\n");
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    for (int i = 2; i < argc; ++i)
        if (!MakeModel(argv[i], argv[1])) return 1;
    return 0;
}
