// Every name the code looks up in the shipped data is there. The names are
// collected from the data's consumers, the engine's sources: every string
// literal of the code is read and sorted by its form into gfx names (models,
// textures, fonts), sound names, element templates, scene nodes, string-table
// keys (the literals handed to the string look-ups), script files, and other
// data names (shaders, object names). Each is then looked for in the run
// folder's data, and the test fails naming every one that is missing, with
// the source file that asks for it. String-table keys are looked up by
// their exact name: the game's lookup would also answer a key with the first
// entry whose name merely lies inside it ("on" inside "mo_button_reset"), which
// shows a wrong text instead of reporting the missing one.
//
// The tooltips are keyed by scene names: every element the player can point
// at (a template whose root is an element, BKS 1), every button, tab and
// switch of the game's frame and its run light and gravity sign have their
// own texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/CStringTable.h"
#include "game/CTIMGame.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// The engine's folders whose code looks names up.
const char* const kCodeFolders[] = {"core", "scene", "simulation", "game", "game/dialogs", "graphics", "platform",
                                    "gui"};

// Literals that look like names but are no look-ups of shipped data.
const std::set<std::string> kNotDataNames = {
    // States of the start/stop switch, shown as frames of its model.
    "gui_switch_simu_button_play", "gui_switch_simu_button_pause"};

using CNameSources = std::map<std::string, std::set<std::string>>; // name -> files asking for it

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The string literals of one source, outside comments, and the key literals
// handed to a string look-up.
void ScanSource(const fs::path& path, const std::string& shown, CNameSources* pLiterals, CNameSources* pKeys)
{
    static const std::regex literal("\"((?:[^\"\\\\]|\\\\.)*)\"");
    static const std::regex keyCall(
        "(PushNotice|LookupString|Text|NoticeKey|GetString|ShowNotice)\\(\\s*\"([A-Za-z0-9_]+)\"");
    std::istringstream in(ReadText(path));
    std::string line;
    bool bInBlockComment = false;
    while (std::getline(in, line)) {
        if (bInBlockComment) {
            const size_t end = line.find("*/");
            if (end == std::string::npos) continue;
            line = line.substr(end + 2);
            bInBlockComment = false;
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line.compare(first, 2, "//") == 0) continue;
        if (first != std::string::npos && line.compare(first, 2, "/*") == 0 && line.find("*/") == std::string::npos) {
            bInBlockComment = true;
            continue;
        }
        for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it)
            (*pLiterals)[(*it)[1]].insert(shown);
        for (std::sregex_iterator it(line.begin(), line.end(), keyCall), end; it != end; ++it) {
            // GetString of the value scripts reads keys of a section, not the string table.
            if ((*it)[1] == "GetString") continue;
            (*pKeys)[(*it)[2]].insert(shown);
        }
    }
}

// The shipped data of the run folder as words, and the names each kind of
// script defines.
struct SShippedData {
    std::set<std::string> words;        // every word of every script
    std::set<std::string> gfxNames;     // sections of the gfx scripts
    std::set<std::string> soundNames;   // sections of the sound scripts
    std::set<std::string> blockNames;   // node and template names of the scene scripts
    std::set<std::string> elementNames; // templates whose root is an element (BKS 1)
    int bHasSoundScripts = 0;
    CStringTable strings;
};

void AddWords(const std::string& text, std::set<std::string>* pWords)
{
    static const std::regex word("[A-Za-z0-9_]+");
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it) pWords->insert(it->str());
}

void AddSections(const std::string& text, std::set<std::string>* pNames)
{
    static const std::regex section("^\\s*\\[([^\\]]+)\\]", std::regex::multiline);
    for (std::sregex_iterator it(text.begin(), text.end(), section), end; it != end; ++it) pNames->insert((*it)[1]);
}

// A scene script's blocks: a line holding one name (or "3DO" and the
// object's name), followed by a line "{".
void AddBlocks(const std::string& text, std::set<std::string>* pNames)
{
    std::istringstream in(text);
    std::string line, previous;
    auto trim = [](std::string s) {
        s.erase(0, std::min(s.size(), s.find_first_not_of(" \t\r")));
        s.erase(s.find_last_not_of(" \t\r") + 1);
        return s;
    };
    while (std::getline(in, line)) {
        line = trim(line);
        if (previous.compare(0, 4, "3DO ") == 0) previous = trim(previous.substr(4));
        if (line == "{" && !previous.empty() && previous.find(' ') == std::string::npos) pNames->insert(previous);
        previous = line;
    }
}

// The element templates: a block that opens with "BKS 1" (after its kind's ID).
void AddElements(const std::string& text, std::set<std::string>* pNames)
{
    static const std::regex simple("(tmo_[a-z0-9_]+)\\s*\\{\\s*(?:ID\\s+[0-9]+\\s*)?BKS\\s+1\\b");
    for (std::sregex_iterator it(text.begin(), text.end(), simple), end; it != end; ++it) pNames->insert((*it)[1]);
}

void LoadShippedData(const fs::path& run, SShippedData* pData)
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(run / "scripts")) {
        if (!entry.is_regular_file()) continue;
        const std::string text = ReadText(entry.path());
        AddWords(text, &pData->words);
        const std::string folder = entry.path().parent_path().filename().string();
        if (folder == "gfx") AddSections(text, &pData->gfxNames);
        if (folder == "sound") {
            AddSections(text, &pData->soundNames);
            pData->bHasSoundScripts = 1;
        }
        if (entry.path().extension() == ".fsc") {
            AddBlocks(text, &pData->blockNames);
            AddElements(text, &pData->elementNames);
        }
    }
    pData->strings.LoadStrings((run / "scripts/strings/main.txt").string().c_str());
}

bool Matches(const std::string& text, const char* pszPattern) { return std::regex_match(text, std::regex(pszPattern)); }

// 1 when some name of the set contains the text (the rules match templates by part of their name).
int ContainedIn(const std::set<std::string>& names, const std::string& text)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return name.find(text) != std::string::npos; });
}

class CNameCheck {
public:
    explicit CNameCheck(const SShippedData& data) : m_data(data) {}

    void Literal(const std::string& name, const std::set<std::string>& files, const fs::path& run)
    {
        if (kNotDataNames.count(name)) return;
        if (Matches(name, "(MODEL|TEXTURE|FONT)_[A-Z0-9_]+")) {
            Expect(m_data.gfxNames.count(name), "gfx name", name, files);
        } else if (Matches(name, "SOUND_[A-Z0-9_]+")) {
            if (m_data.bHasSoundScripts) Expect(m_data.soundNames.count(name), "sound name", name, files);
            else m_unchecked.insert(name);
        } else if (Matches(name, "tmo_[a-z0-9_]+")) {
            Expect(ContainedIn(m_data.blockNames, name), "element template", name, files);
        } else if (Matches(name, "mo_[a-z0-9_]+")) {
            // Names ending in '_' are the common start of a group of nodes.
            Expect(ContainedIn(m_data.blockNames, name), "scene node", name, files);
        } else if (Matches(name, "scripts/[a-z0-9_/]+\\.(vsc|fsc|shd|txt)") && name.rfind("scripts/config/", 0) != 0) {
            // The configuration is the application's own (written with defaults when missing).
            Expect(fs::exists(run / name), "script file", name, files);
        } else if (Matches(name, "[a-z][a-z0-9]*(_[a-z0-9]+)+")) {
            Expect(m_data.words.count(name) || ContainedIn(m_data.words, name), "data name", name, files);
        }
    }

    void Key(const std::string& key, const std::set<std::string>& files)
    {
        Expect(m_data.strings.GetExactString(key.c_str()) != nullptr, "string key", key, files);
    }

    void ToolTip(const std::string& name)
    {
        Expect(m_data.strings.GetExactString(name.c_str()) != nullptr, "tooltip text", name, {"scripts/elements"});
    }

    void Node(const std::string& name) { Expect(m_data.blockNames.count(name), "scene node", name, {"CTIMGame"}); }

    const std::vector<std::string>& Missing() const { return m_missing; }
    const std::set<std::string>& Unchecked() const { return m_unchecked; }

private:
    void Expect(bool bFound, const char* pszWhat, const std::string& name, const std::set<std::string>& files)
    {
        if (bFound) return;
        std::string line = std::string(pszWhat) + " '" + name + "' (asked for by";
        for (const std::string& file : files) line += " " + file;
        m_missing.push_back(line + ")");
    }

    const SShippedData& m_data;
    std::vector<std::string> m_missing;
    std::set<std::string> m_unchecked;
};

TEST(ShippedDataNames, EveryNameTheCodeLooksUpIsShipped)
{
    SKIP_WITHOUT_RUN_DATA();
    const fs::path source(TEST_SOURCE_DIR);
    const fs::path run(testsupport::RunDir());
    ASSERT_TRUE(fs::exists(run / "scripts/elements/elements.fsc")) << "the run folder is not built";
    CNameSources literals, keys;
    for (const char* pszFolder : kCodeFolders) {
        if (!fs::is_directory(source / pszFolder)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(source / pszFolder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            ScanSource(entry.path(), std::string(pszFolder) + "/" + entry.path().filename().string(), &literals, &keys);
        }
    }
    SShippedData data;
    LoadShippedData(run, &data);
    ASSERT_GT(data.strings.GetCount(), 0);
    ASSERT_FALSE(data.blockNames.empty());

    CNameCheck check(data);
    for (const auto& [name, files] : literals) check.Literal(name, files, run);
    for (const auto& [key, files] : keys) check.Key(key, files);
    for (const std::string& node : CTIMGame::GetNodeNames()) check.Node(node);
    ASSERT_FALSE(data.elementNames.empty());
    for (const std::string& element : data.elementNames) check.ToolTip(element);
    for (const std::string& node : data.blockNames) {
        // The board's buttons, tabs and switches, and its two instruments:
        // the run light and the gravity sign.
        if (Matches(node, "mo_(button|tab|switch)_[a-z0-9_]+|tmo_element_bars_(signal|oscillator)"))
            check.ToolTip(node);
    }

    std::string report;
    for (const std::string& line : check.Missing()) report += "\n  missing " + line;
    EXPECT_TRUE(check.Missing().empty()) << check.Missing().size() << " names are not in the shipped data:" << report;
    if (!check.Unchecked().empty()) {
        std::string names;
        for (const std::string& name : check.Unchecked()) names += " " + name;
        std::printf("No sound script is shipped yet; sound names not checked:%s\n", names.c_str());
    }
}

} // namespace
