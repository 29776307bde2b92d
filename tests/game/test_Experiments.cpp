// The game lab built from the experiment descriptions (tools/labgen): it
// reads back in the game as the maker's lab with every experiment in the
// order of the descriptions, each record holds what its description says,
// the lab uses every element of the library, and each experiment has its
// spoken introduction. One table: the description files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "TIMGameFixture.h"
#include "core/CodePage1252.h"
#include "game/CWorldContent.h"
#include "scene/C3DObject.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"
#include "simulation/ILevelConnections.h"
#include "tools/labgen/ExperimentDescription.h"

namespace {

namespace fs = std::filesystem;

// Names the lab file under data/labs and the folder of spoken introductions, so both tests that
// look for built data look in the same place.
constexpr const char* kLabName = "morv";
// A floor on the number of description files, so that a missing or emptied folder fails the order
// test instead of passing it with nothing to compare.
constexpr int kFewestExperiments = 40;

// The description files in the source tree, sorted by full path; index i in this list is taken
// everywhere as experiment i of the lab, so the sort order is what ties each file to its chunk,
// list item and introduction number.
std::vector<std::string> DescriptionFiles()
{
    std::vector<std::string> files;
    // With an error code the iterator does not throw: a missing folder leaves the list empty,
    // which the floor check and the empty parameter range then show.
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(TEST_SOURCE_DIR) / "tools/labgen/experiments", ec)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path().string());
    }
    // The directory iterator gives no order of its own; without the sort, the index checks would
    // compare files against the wrong experiments.
    std::sort(files.begin(), files.end());
    return files;
}

// A file that does not load is recorded as a non-fatal failure with the parser's message, and the
// caller still gets the record as LoadExperiment left it.
SExperiment LoadDescription(const std::string& path)
{
    SExperiment e;
    std::string error;
    EXPECT_TRUE(LoadExperiment(path, &e, &error)) << error;
    return e;
}

// The game holds its names and texts in code page 1252, so each UTF-8 description string is
// narrowed before it is compared; "Über" becomes four single-byte characters.
std::string Narrow(const std::string& utf8) { return Utf8ToCodePage1252(utf8.data(), utf8.size()); }

// A headless game on a scratch folder holding the built game lab.
class CLabWorld {
public:
    // Copies the built lab into the scratch world only when the run folder has it, yet starts the
    // game either way, so callers must check HasLab before trusting the content.
    CLabWorld() : m_world("game_lab")
    {
        const fs::path lab = fs::path(testsupport::RunDir()) / "data/labs" / (std::string(kLabName) + ".cml");
        m_bHasLab = fs::exists(lab);
        if (m_bHasLab) fs::copy_file(lab, m_world.File(std::string("data/labs/") + kLabName + ".cml"));
        m_world.App().m_gameLab = kLabName;
        m_pGame = m_world.StartGame();
    }
    CTIMGame* Game() const { return m_pGame; }
    int HasLab() const { return m_bHasLab; }

private:
    gametest::CGameWorld m_world;
    CTIMGame* m_pGame = nullptr;
    int m_bHasLab = 0;
};

// Fresh game, so no experiment may be passed yet; the chunk count, the list count and each index
// must match the sorted files one to one.
TEST(GameLab, ReadsBackAsTheMakersLabWithEveryExperimentInOrder)
{
    SKIP_WITHOUT_RUN_DATA();
    const std::vector<std::string> files = DescriptionFiles();
    // Guards against a near-empty description folder letting every later comparison pass
    // trivially.
    ASSERT_GE(static_cast<int>(files.size()), kFewestExperiments);
    CLabWorld world;
    ASSERT_TRUE(world.HasLab()) << "the game lab was not built";
    CTIMGame* pGame = world.Game();
    ASSERT_NE(pGame, nullptr);
    CWorldContent* pContent = pGame->GetContent();
    ASSERT_EQ(pContent->GetChunkCount(), static_cast<int>(files.size()));
    EXPECT_TRUE(pGame->IsMakerLab()) << "certificates need the maker's name in the lab's header";
    std::vector<CLabFiles::SExperimentItem> items;
    ASSERT_EQ(pGame->FillExperimentList(&items), static_cast<int>(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string name = Narrow(LoadDescription(files[i]).name);
        EXPECT_STREQ(pContent->GetChunk(static_cast<int>(i))->GetName(), name.c_str()) << files[i];
        // The list numbers from one: with i = 0 and a name "Rampe" the item must read "1. Rampe".
        EXPECT_EQ(items[i].text, std::to_string(i + 1) + ". " + name);
        EXPECT_FALSE(pContent->GetChunk(static_cast<int>(i))->IsPassed());
    }
}

// The words of a name or a text (UTF-8 letters kept whole).
std::set<std::string> WordsOf(const SExperiment& e)
{
    // Splits the name and each text into words of letters; any other character ends a word, so
    // "Holz-Kiste." gives "Holz" and "Kiste". Matching is case-sensitive.
    std::set<std::string> words;
    std::string word;
    const auto take = [&](const std::string& text) {
        // The appended space flushes the last word of each text, so the shared word buffer is
        // empty when the next text starts.
        for (const char c : text + " ") {
            const unsigned char u = static_cast<unsigned char>(c);
            // Bytes of 0x80 and up stay inside the word, so the bytes of a multi-byte UTF-8 letter
            // are never split off; the cast keeps isalpha away from negative values.
            if (std::isalpha(u) || u >= 0x80) {
                word += c;
            } else if (!word.empty()) {
                words.insert(word);
                word.clear();
            }
        }
    };
    take(e.name);
    for (const std::string& text : e.texts) take(text);
    return words;
}

// A child looks for what the name and the text speak of: a part named there
// (by its tooltip name or the short word for it) is a part of the experiment
// or of its parts bar, never another kind ("Kiste" where a cardboard box
// stands).
TEST(GameLab, NameAndTextSpeakOnlyOfPartsTheExperimentHas)
{
    // Each spoken word maps to one template kind; no run data is needed, so this test runs on the
    // descriptions alone.
    const struct {
        const char* pszWord;
        const char* pszTemplate; // this template or one of its variants
    } words[] = {{"Kiste", "tmo_crate"},          {"Holzkiste", "tmo_crate"},
                 {"Bauklotz", "tmo_block"},       {"Baustein", "tmo_block"},
                 {"Karton", "tmo_cardboard_box"}, {"Pappkarton", "tmo_cardboard_box"},
                 {"Pokal", "tmo_goal_cup"},       {"Eimer", "tmo_bucket"},
                 {"K\xc3\xa4" "fig", "tmo_cage"}, {"Geschenk", "tmo_goal_gift"},
                 {"Tischtennisball", "tmo_ball_pingpong"}, {"Wasserball", "tmo_ball_beach"},
                 {"Luftballon", "tmo_balloon"},   {"Kerze", "tmo_candle"},
                 {"Streichholz", "tmo_heat_match"}, {"Billardkugel", "tmo_ball_billard"},
                 {"Billardball", "tmo_ball_billard"}};
    for (const std::string& file : DescriptionFiles()) {
        const SExperiment e = LoadDescription(file);
        std::vector<std::string> templates;
        // Both the placed parts and the parts-bar entries count as parts the experiment has.
        for (const SElementSpec& element : e.elements) templates.push_back(element.templ);
        for (const SBarSpec& entry : e.bar) templates.push_back(entry.templ);
        const std::set<std::string> said = WordsOf(e);
        for (const auto& w : words) {
            // Only words actually said are checked; a description that never names a kind imposes
            // nothing.
            if (!said.count(w.pszWord)) continue;
            const std::string kind = w.pszTemplate;
            const bool bHas = std::any_of(templates.begin(), templates.end(), [&](const std::string& templ) {
                // A starts-with test: the kind itself or a name such as kind plus "_x" matches,
                // while "tmo_crates" would not match "tmo_crate".
                return templ == kind || templ.rfind(kind + "_", 0) == 0;
            });
            EXPECT_TRUE(bHas) << e.file << " speaks of \"" << w.pszWord << "\" without a " << kind;
        }
    }
}

TEST(GameLab, UsesEveryElementOfTheLibrary)
{
    SKIP_WITHOUT_RUN_DATA();
    // The set of template names any description places or puts in a bar.
    std::set<std::string> used;
    for (const std::string& file : DescriptionFiles()) {
        const SExperiment e = LoadDescription(file);
        for (const SElementSpec& element : e.elements) used.insert(element.templ);
        for (const SBarSpec& entry : e.bar) used.insert(entry.templ);
    }
    CLabWorld world;
    ASSERT_NE(world.Game(), nullptr);
    std::set<int> kinds, usedKinds;
    std::vector<std::string> unused;
    // Walks the template scene depth-first with an explicit stack.
    std::vector<M3DOMNode*> stack = {world.Game()->GetModelManager()->GetTemplateScene()->GetRoot()};
    while (!stack.empty()) {
        M3DOMNode* pNode = stack.back();
        stack.pop_back();
        // Children are pushed before the filter below, so the walk still descends through category
        // nodes that are not counted themselves.
        for (M3DOMNode* pChild : *pNode) stack.push_back(pChild);
        const std::string name = pNode->GetName();
        // Elements are the templates of the library's categories; the stand-ins
        // of the parts bar are no elements of their own.
        if (pNode->m_nBks != 1 || !pNode->GetParent() || pNode->GetParent()->m_nBks != 2 ||
            name.find("_dummy") != std::string::npos)
            continue;
        // Kinds are compared by ID, and names not used are listed separately so the failure
        // message says which ones.
        kinds.insert(pNode->m_nID);
        if (used.count(name))
            usedKinds.insert(pNode->m_nID);
        else
            unused.push_back(name);
    }
    // A walk that finds too few elements points to a changed scene layout rather than a well-used
    // library.
    ASSERT_GT(kinds.size(), 50u);
    // Every element kind found in the library must appear in at least one description.
    EXPECT_EQ(usedKinds, kinds);
    EXPECT_TRUE(unused.empty()) << "not in any experiment: " << ::testing::PrintToString(unused);
}

// Skips instead of failing when the introductions folder is absent.
TEST(GameLab, EveryExperimentHasItsSpokenIntroduction)
{
    const fs::path folder = fs::path(testsupport::RunDir()) / "data/sounds/level_intro" / kLabName;
    if (!fs::exists(folder)) GTEST_SKIP() << "espeak-ng is not installed: no introductions were spoken";
    const int nCount = static_cast<int>(DescriptionFiles().size());
    // Runs one index past the end: with 42 descriptions, "00.ogg" to "41.ogg" must exist and
    // "42.ogg" must not, so one leftover file beyond the count is caught.
    for (int i = 0; i <= nCount; ++i) {
        char szName[16];
        // Two-digit zero padding matches the file names; the buffer leaves room for longer
        // numbers.
        std::snprintf(szName, sizeof(szName), "%02d.ogg", i);
        EXPECT_EQ(fs::exists(folder / szName), i < nCount) << szName;
        if (i < nCount) {
            // A file of a thousand bytes or less is taken as not holding a spoken introduction.
            EXPECT_GT(fs::file_size(folder / szName), 1000u) << szName;
        }
    }
}

// One test per description index; the world is a member, so each test starts its own game before
// SetUp runs, and SetUp pairs description i with chunk i.
class CExperiment : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_RUN_DATA();
        const std::vector<std::string> files = DescriptionFiles();
        // An index out of range would mean the file list changed between registration and run.
        ASSERT_LT(GetParam(), static_cast<int>(files.size()));
        m_e = LoadDescription(files[GetParam()]);
        ASSERT_TRUE(m_world.HasLab());
        ASSERT_NE(m_world.Game(), nullptr);
        m_pChunk = m_world.Game()->GetContent()->GetChunk(GetParam());
        ASSERT_NE(m_pChunk, nullptr);
    }

    int CountSolutionParts() const
    {
        int n = 0;
        // The solution flag is added as a number, one per part the player must place.
        for (const SElementSpec& element : m_e.elements) n += element.bSolution;
        return n;
    }

    CLabWorld m_world;
    SExperiment m_e;
    CWorldChunk* m_pChunk = nullptr;
};

// The stored record is the experiment with its solution in place.
TEST_P(CExperiment, RecordHoldsTheDescribedExperimentWithItsSolution)
{
    CTIMLevel* pLevel = m_world.Game()->GetLevel();
    // A result above zero means the chunk loaded; the checks below read the loaded level.
    ASSERT_GT(pLevel->LoadCurrent(m_pChunk), 0) << m_e.file;
    EXPECT_STREQ(pLevel->GetExperimentName(), Narrow(m_e.name).c_str());
    EXPECT_STREQ(pLevel->GetDescription().GetText(), Narrow(m_e.Description()).c_str());
    EXPECT_EQ(pLevel->GetTimeValue(), m_e.nTime);
    EXPECT_EQ(pLevel->GetGravityMode(), m_e.nGravity);
    M3DOMNode* pPlaced = pLevel->GetElements();
    // Placed elements keep the order of the part and solution lines, which the per-index
    // comparison below relies on.
    ASSERT_EQ(pPlaced->GetChildCount(), static_cast<int>(m_e.elements.size()));
    int nUnlocked = 0, nGoals = 0;
    for (int i = 0; i < pPlaced->GetChildCount(); ++i) {
        const M3DOMNode* pElement = pPlaced->GetChild(i);
        const SElementSpec& spec = m_e.elements[static_cast<size_t>(i)];
        EXPECT_EQ(spec.templ, pElement->GetName());
        // In the stored record exactly the solution parts are unlocked, so the player could move
        // them.
        EXPECT_EQ(pElement->m_nUnlocked != 0, spec.bSolution != 0) << spec.label;
        nUnlocked += pElement->m_nUnlocked != 0;
        // A goal flag and a linked target each count as a goal, so either one makes the experiment
        // solvable.
        nGoals += (pElement->m_nGoal != 0) + (pElement->m_pLinkedNode != nullptr);
    }
    EXPECT_EQ(nUnlocked, CountSolutionParts());
    EXPECT_GT(nGoals, 0) << "an experiment without a goal cannot be solved";
    // Each described connection accounts for two links in the level.
    EXPECT_EQ(pLevel->GetLinkCount(), 2 * static_cast<int>(m_e.connections.size()));
}

// Starting the experiment in the game hands the solution's parts to the
// player: none of them stays placed, all wait in the parts bar.
TEST_P(CExperiment, StartingItReturnsTheSolutionPartsToTheBar)
{
    CTIMGame* pGame = m_world.Game();
    // Entering level mode is the game's own start of an experiment, unlike the bare record load in
    // the test above.
    pGame->SetIntroSuppressed(1);
    pGame->EnterLevelMode(GetParam());
    CTIMLevel* pLevel = pGame->GetLevel();
    ASSERT_STREQ(pLevel->GetExperimentName(), Narrow(m_e.name).c_str());
    for (M3DOMNode* pElement : *pLevel->GetElements()) EXPECT_EQ(pElement->m_nUnlocked, 0) << pElement->GetName();
    // Solution parts leave the board entirely, so the count drops by exactly their number.
    EXPECT_EQ(pLevel->GetElements()->GetChildCount(),
              static_cast<int>(m_e.elements.size()) - CountSolutionParts());
    for (const SElementSpec& spec : m_e.elements) {
        if (spec.bSolution) {
            // A fuse goes back to the bar as the fuse stock (its placeholder).
            const std::string inBar = spec.templ == CTIMLevel::kFuseName ? "tmo_fuze_dummy" : spec.templ;
            EXPECT_GE(CTIMLevel::CountByName(pLevel->GetBar(), inBar.c_str(), 0), 1) << spec.templ;
        }
    }
    for (const SBarSpec& entry : m_e.bar)
        EXPECT_GE(CTIMLevel::CountByName(pLevel->GetBar(), entry.templ.c_str(), 0), entry.nCount) << entry.templ;
    // The connections the player makes are cut too, even between fixed parts.
    ILevelConnections* pConnections = pGame->GetConnections();
    std::vector<M3DOMNode*> stack = {pLevel->GetElements()};
    while (!stack.empty()) {
        M3DOMNode* pNode = stack.back();
        stack.pop_back();
        for (M3DOMNode* pChild : *pNode) stack.push_back(pChild);
        // Checks every tag of every object in the whole placed tree, nested nodes included.
        for (int i = 0; i < pNode->GetObjectCount(); ++i) {
            C3DObject* pObject = pNode->GetObjectAt(i);
            // Nodes may hold empty object slots, hence the null test in the loop condition.
            for (int t = 0; pObject && t < pObject->GetTagCount(); ++t) {
                const C3DObjectTag* pTag = pObject->GetTag(t);
                EXPECT_FALSE(pTag->pConnection && pConnections->IsPlayerMade(pTag->pConnection))
                    << pNode->GetName() << " " << pTag->szName;
            }
        }
    }
}

// The range and the names are read when the tests are registered; each test is named after its
// file's stem, so stems must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(GameLab, CExperiment,
                         ::testing::Range(0, static_cast<int>(DescriptionFiles().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = fs::path(DescriptionFiles()[static_cast<size_t>(info.param)]).stem();
                             return name;
                         });

} // namespace

namespace {

// Faults of a description are refused with the file and line that hold them.
TEST(ExperimentDescription, RefusesFaultsNamingTheirLine)
{
    struct SCase {
        const char* pszText;
        const char* pszError;
    };
    const std::string head = "name N\ntext T.\n";
    // Line numbers count every line from one, so a fault on the third line reads "t.txt:3"; faults
    // of the experiment as a whole (no name, no text, no goal) carry no line number.
    const SCase cases[] = {
        {"name N\npart z tmo_zone 0 0 goal\n", "t.txt: the experiment has no text"},
        {"text T.\npart z tmo_zone 0 0 goal\n", "t.txt: the experiment has no name"},
        {"name N\ntext T.\npart b tmo_ball_tennis 0 0\n", "t.txt: the experiment has no goal"},
        {"name N\ntext T.\nwobble 3\n", "t.txt:3: unknown keyword 'wobble'"},
        {"name N\ntext T.\ntime 0\n", "t.txt:3: time wants seconds, 1 to 3600"},
        {"name N\ntext T.\ngravity mars\n", "t.txt:3: gravity is earth, moon or none"},
        {"name N\ntext T.\npart a tmo_zone 0 0 goal\npart a tmo_zone 1 0\n", "t.txt:4: the label 'a' is used twice"},
        {"name N\ntext T.\npart a tmo_zone x 0 goal\n", "t.txt:3: bad position"},
        {"name N\ntext T.\npart a tmo_zone 0 0 spin 3\n", "t.txt:3: unknown option 'spin'"},
        {"name N\ntext T.\nsolution a tmo_zone 0 0 goal\n", "t.txt:3: a part the player places cannot carry a goal or a target"},
        {"name N\ntext T.\npart a tmo_zone 0 0 goal\nrope a b\n", "t.txt:4: a connection names an unknown element"},
        {"name N\ntext T.\npart a tmo_ball_tennis 0 0 target c\n", "t.txt:3: unknown target 'c'"},
        {"name N\ntext T.\npart f tmo_fuze 0 0 goal points 1 2 3\n", "t.txt:3: points wants 2 to 10 x y pairs"},
        {"name N\ntext T.\npart a tmo_zone 0 0 goal\nbar tmo_board 100\n", "t.txt:4: bar wants a template and a count of 1 to 99"},
    };
    // Each error string must match exactly, file name and punctuation included.
    for (const SCase& c : cases) {
        SExperiment e;
        std::string error;
        EXPECT_FALSE(ParseExperiment(c.pszText, "t.txt", &e, &error)) << c.pszText;
        EXPECT_EQ(error, c.pszError) << c.pszText;
    }
}

TEST(ExperimentDescription, ReadsEveryKeyword)
{
    // CRLF line ends and a comment line must be accepted; the solution line counts among the
    // elements, so there are six.
    const char* pszText = "# a comment\r\nname Über die Brücke\r\ntext Erster Satz.\r\ntext Zweiter Satz.\r\n"
                          "time 45\r\ngravity moon\r\n"
                          "part b tmo_board -1.5 2 turn -3 flip state 1\r\n"
                          "part z tmo_zone 1 -1 size 0.5 0.7 goal\r\n"
                          "part w tmo_wall 0 0 segments 4\r\n"
                          "part f tmo_fuze 0 0 points 0 0 1 1 2 0\r\n"
                          "solution r tmo_rope_nail 1 1\r\n"
                          "part g tmo_ball_tennis 0 1 target z\r\n"
                          "bar tmo_board 2\r\nrope r.Rope01 b solution\r\n";
    SExperiment e;
    std::string error;
    ASSERT_TRUE(ParseExperiment(pszText, "t.txt", &e, &error)) << error;
    EXPECT_EQ(e.name, "Über die Brücke");
    // Text lines are joined with one space, in order.
    EXPECT_EQ(e.Description(), "Erster Satz. Zweiter Satz.");
    EXPECT_EQ(e.nTime, 45u);
    // "moon" is stored as gravity mode 1.
    EXPECT_EQ(e.nGravity, 1u);
    ASSERT_EQ(e.elements.size(), 6u);
    EXPECT_EQ(e.elements[0].nTurns, -3);
    EXPECT_EQ(e.elements[0].bFlip, 1);
    EXPECT_EQ(e.elements[0].fState, 1.0f);
    EXPECT_EQ(e.elements[1].fScaleY, 0.7f);
    EXPECT_EQ(e.elements[2].nSegments, 4);
    // Three x y pairs are stored as six numbers.
    EXPECT_EQ(e.elements[3].points.size(), 6u);
    // The rope-nail from the solution line sits at index four, in line order.
    EXPECT_EQ(e.elements[4].bSolution, 1);
    EXPECT_EQ(e.elements[5].target, "z");
    ASSERT_EQ(e.bar.size(), 1u);
    EXPECT_EQ(e.bar[0].nCount, 2);
    ASSERT_EQ(e.connections.size(), 1u);
    // A dotted side splits into the element's label and its tag; here the tag of side A is
    // "Rope01" and side B names element "b".
    EXPECT_EQ(e.connections[0].tagA, "Rope01");
    EXPECT_EQ(e.connections[0].labelB, "b");
    EXPECT_EQ(e.connections[0].bSolution, 1);
}

} // namespace
