// labgen: builds the game lab from the experiment descriptions.
//
//   labgen <run folder> <intro sentence folder> <description>...
//
// The descriptions are built in the order given (the lab's order) with the
// game's level and editor code on the run folder's scripts and models, and
// written to "data/labs/<name>.cml" of the run folder, where <name> is the
// game lab of "scripts/config/labs.vsc". The intro sentence folder receives
// "<lab>.txt" (the lab's name in lower case, letters only, as the game
// names the folder of its level introductions) with one line per experiment
// (UTF-8): its name and its description, which the speech generator speaks
// as the professor's introduction to it. Exits with
// 1 and a message naming the description's line on any fault.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CLabBuilder.h"
#include "ExperimentDescription.h"
#include "core/SafeFileWrite.h"

namespace {

namespace fs = std::filesystem;

int WriteSentences(const fs::path& path, const std::vector<SExperiment>& experiments)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::string text =
        "# The professor's introductions, one line per experiment of the game lab (made by labgen).\n";
    for (const SExperiment& e : experiments) text += e.name + ". " + e.Description() + "\n";
    return WriteFileSafely(path.string().c_str(), text.data(), text.size());
}

// The lab's name as the game names its introductions' folder.
std::string IntroName(const std::string& lab)
{
    std::string name;
    for (char c : lab) {
        if (c >= 'A' && c <= 'Z') name += static_cast<char>(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z') name += c;
    }
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: labgen <run folder> <intro sentence folder> <description>...\n");
        return 1;
    }
    std::vector<SExperiment> experiments;
    for (int i = 3; i < argc; ++i) {
        SExperiment e;
        std::string error;
        if (!LoadExperiment(fs::absolute(argv[i]).string(), &e, &error)) {
            std::fprintf(stderr, "labgen: %s\n", error.c_str());
            return 1;
        }
        experiments.push_back(e);
    }
    const fs::path sentences = fs::absolute(argv[2]);
    CLabBuilder builder;
    std::string error;
    if (!builder.Open(argv[1], &error)) {
        std::fprintf(stderr, "labgen: %s\n", error.c_str());
        return 1;
    }
    for (const SExperiment& e : experiments) {
        if (!builder.Build(e, &error)) {
            std::fprintf(stderr, "labgen: %s\n", error.c_str());
            return 1;
        }
    }
    const std::string labName = builder.GetLabName();
    if (!builder.WriteLab(labName, &error)) {
        std::fprintf(stderr, "labgen: %s\n", error.c_str());
        return 1;
    }
    const fs::path sentenceFile = sentences / (IntroName(labName) + ".txt");
    if (!WriteSentences(sentenceFile, experiments)) {
        std::fprintf(stderr, "labgen: cannot write %s\n", sentenceFile.string().c_str());
        return 1;
    }
    std::printf("labgen: %d experiments in data/labs/%s.cml\n", static_cast<int>(experiments.size()),
                labName.c_str());
    return 0;
}
