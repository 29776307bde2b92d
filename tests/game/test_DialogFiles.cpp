// The file dialog over a temporary folder tree (POSIX paths, the places to
// start from, the extension filter, folders that cannot be listed, the name
// field), an experiment exported through it and imported into another lab,
// the question before an export overwrites a file, and the memo box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "DialogFixture.h"
#include "game/dialogs/CDlgFileOpen.h"
#include "game/dialogs/CDlgMemoBox.h"
#include "gui/CEdit.h"
#include "gui/CMemoField.h"
#include "platform/CSoundDeviceNull.h"

namespace {

namespace fs = std::filesystem;
using dialogtest::CDialogWorld;

constexpr int kReleased = 6;

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

std::vector<std::string> Texts(const CDlgFileOpen& dialog)
{
    std::vector<std::string> texts;
    for (const CDlgFileOpen::SEntry& entry : dialog.GetEntries()) texts.push_back(entry.text);
    return texts;
}

// Selects the entry with the text in the list and double-clicks it.
void Enter(CDlgFileOpen* pDialog, const std::string& text)
{
    const std::vector<std::string> texts = Texts(*pDialog);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] != text) continue;
        pDialog->GetList()->SetSelection(
            pDialog->GetList()->FindItemByData(CListBox::Pos(), static_cast<intptr_t>(i)));
        pDialog->OnNotify(CDlgFileOpen::kIdList, CListBox::kNotifyDoubleClick);
        return;
    }
    ADD_FAILURE() << "no entry " << text;
}

// The overwrite question open on the file dialog, or null.
CDlgMessageBox* Question(CDlgFileOpen* pFiles)
{
    for (CWnd* pChild : pFiles->GetChildren())
        if (auto* pBox = dynamic_cast<CDlgMessageBox*>(pChild)) return pBox;
    return nullptr;
}

class FileDialogTest : public ::testing::Test {
protected:
    FileDialogTest() : m_world("dialog_files")
    {
        m_tree = fs::absolute("tree");
        fs::create_directories(m_tree / "sub");
        for (const char* pszFile : {"a.cme", "b.CME", "notes.txt", ".hidden.cme", "zz.cme", "run.cme.txt"})
            Touch(m_tree / pszFile);
    }
    CDlgFileOpen* Files() const { return m_world.Dialog<CDlgFileOpen>(); }

    CDialogWorld m_world;
    fs::path m_tree;
};

} // namespace

TEST_F(FileDialogTest, AFolderListsItsSubfoldersAndTheFilesOfTheFilter)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    CDlgFileOpen* pFiles = Files();
    pFiles->SetFilter("cme");
    pFiles->Open("Experiment importieren", "Importieren", (m_tree.string() + "/").c_str(), "");
    EXPECT_EQ(1, pFiles->IsShown());
    EXPECT_EQ(m_tree.string(), pFiles->GetCurrentFolder());
    EXPECT_EQ((std::vector<std::string>{"[..]", "[sub]", "a", "zz"}), Texts(*pFiles));
    EXPECT_STREQ("Experiment importieren", pFiles->GetLabel());
    EXPECT_STREQ("Importieren", pFiles->GetChild(CDlgFileOpen::kIdOk)->GetLabel());
    EXPECT_STREQ("../tree/", pFiles->GetChild(CDlgFileOpen::kIdPath)->GetLabel());
    EXPECT_EQ(4, pFiles->GetList()->GetCount());

    // Without a filter every file is listed with its whole name.
    pFiles->SetFilter("");
    pFiles->FillList(0);
    EXPECT_EQ(
        (std::vector<std::string>{"[..]", "[sub]", "a.cme", "b.CME", "notes.txt", "run.cme.txt", "zz.cme"}),
        Texts(*pFiles));
    pFiles->SetFilter("cme");
    pFiles->FillList(0);

    // A click on a file puts its name into the field; down and up again.
    Enter(pFiles, "[sub]");
    EXPECT_EQ((m_tree / "sub").string(), pFiles->GetCurrentFolder());
    EXPECT_EQ(std::vector<std::string>{"[..]"}, Texts(*pFiles));
    Enter(pFiles, "[..]");
    EXPECT_EQ(m_tree.string(), pFiles->GetCurrentFolder());
    pFiles->GetList()->SetSelection(pFiles->GetList()->FindItemByData(CListBox::Pos(), 3));
    pFiles->OnNotify(CDlgFileOpen::kIdList, CListBox::kNotifyClick);
    EXPECT_STREQ("zz", pFiles->GetNameField()->GetText());

    // An empty name does nothing; a name is reported to the desktop.
    pFiles->GetNameField()->SetText("");
    pFiles->OnNotify(CDlgFileOpen::kIdOk, kReleased);
    EXPECT_EQ(1, pFiles->IsShown());
    EXPECT_EQ("", m_world.m_app.m_importExportPath);
    pFiles->GetNameField()->SetText("neu");
    pFiles->OnNotify(CDlgFileOpen::kIdOk, kReleased);
    EXPECT_EQ(0, pFiles->IsShown());
    EXPECT_EQ((m_tree / "neu").string(), pFiles->GetChosenPath());
    EXPECT_EQ(m_tree.string(), m_world.m_app.m_importExportPath);
}

TEST_F(FileDialogTest, PlacesRootsAndFoldersThatCannotBeListed)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    CDlgFileOpen* pFiles = Files();
    pFiles->SetFilter("cme");
    pFiles->SetHomeFolder(m_tree.string().c_str());
    // A start folder that is none opens the places: the root and the home folder.
    for (std::string start : {std::string("gibt/es/nicht"), (m_tree / "a.cme").string(), std::string()}) {
        pFiles->Open("Titel", "OK", start.c_str(), "");
        EXPECT_STREQ("", pFiles->GetCurrentFolder()) << start;
        ASSERT_EQ(2u, pFiles->GetEntries().size()) << start;
        EXPECT_EQ(CDlgFileOpen::kPlace, pFiles->GetEntries()[0].eKind);
        EXPECT_EQ("/", pFiles->GetEntries()[0].path);
        EXPECT_EQ(m_tree.string(), pFiles->GetEntries()[1].path);
        EXPECT_STREQ(m_world.m_pGame->LookupString("places"),
                     pFiles->GetChild(CDlgFileOpen::kIdPath)->GetLabel());
    }
    // OK in the places chooses nothing.
    pFiles->GetNameField()->SetText("neu");
    pFiles->OnNotify(CDlgFileOpen::kIdOk, kReleased);
    EXPECT_EQ(1, pFiles->IsShown());
    // The home place, and from "/" the way up leads back to the places.
    pFiles->GetList()->SetSelection(pFiles->GetList()->FindItemByData(CListBox::Pos(), 1));
    pFiles->OnNotify(CDlgFileOpen::kIdList, CListBox::kNotifyDoubleClick);
    EXPECT_EQ(m_tree.string(), pFiles->GetCurrentFolder());
    pFiles->Open("Titel", "OK", "/", "");
    EXPECT_STREQ("/", pFiles->GetCurrentFolder());
    EXPECT_STREQ("/", pFiles->GetChild(CDlgFileOpen::kIdPath)->GetLabel());
    Enter(pFiles, "[..]");
    EXPECT_STREQ("", pFiles->GetCurrentFolder());

    // A folder that is gone shows its nearest parent, never a list under its path.
    fs::create_directories(m_tree / "sub" / "deep");
    pFiles->Open("Titel", "OK", (m_tree / "sub" / "deep").string().c_str(), "");
    fs::remove_all(m_tree / "sub");
    pFiles->FillList(0);
    EXPECT_EQ(m_tree.string(), pFiles->GetCurrentFolder());
    EXPECT_EQ((std::vector<std::string>{"[..]", "a", "zz"}), Texts(*pFiles));
    EXPECT_STREQ("../tree/", pFiles->GetChild(CDlgFileOpen::kIdPath)->GetLabel());

    EXPECT_EQ("/", CDlgFileOpen::ParentFolder("/home"));
    EXPECT_EQ("", CDlgFileOpen::ParentFolder("/"));
    EXPECT_EQ("/a", CDlgFileOpen::Join("/", "a"));
    EXPECT_EQ("/x/a", CDlgFileOpen::Join("/x", "a"));
}

// Names on disk are UTF-8, or Latin-1 from older versions: both are listed
// and chosen as the player reads them, a new name is written in UTF-8, a long
// name is cut in its row but taken whole, and OK among the places says why
// nothing happens. The game's experiments folder is the first place.
TEST_F(FileDialogTest, NamesInUtf8AndLatin1LongNamesAndNoFolder)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    CDlgFileOpen* pFiles = Files();
    const fs::path names = fs::absolute("names");
    fs::create_directories(names);
    const std::string longName = "Lange Kugelbahn mit sehr vielen Rampen und Treppen und Wippen";
    const std::string utf8Name = "Kugelbahn \xc3\x96rg";  // "Örg" in UTF-8
    const std::string latin1Name = "\xd6l";              // "Öl" as older versions wrote it
    for (const std::string& name : {utf8Name, latin1Name, longName}) Touch(names / (name + ".cme"));
    pFiles->SetFilter("cme");
    pFiles->Open("Titel", "OK", names.string().c_str(), "");
    const std::string shownUtf8 = "Kugelbahn \xd6rg"; // code page 1252
    EXPECT_EQ((std::vector<std::string>{"[..]", shownUtf8, longName, "\xd6l"}), Texts(*pFiles));

    // The long name's row is cut with "..."; a click puts it whole into the name field.
    CListBox* pList = pFiles->GetList();
    const CListBox::Pos longRow = pList->FindItemByData(CListBox::Pos(), 2);
    const std::string row = pList->GetItemText(longRow);
    EXPECT_EQ(CDlgFileOpen::kMaxShownLength, row.size());
    EXPECT_EQ("...", row.substr(row.size() - 3));
    EXPECT_EQ(longName.substr(0, row.size() - 3), row.substr(0, row.size() - 3));
    pList->SetSelection(longRow);
    pFiles->OnNotify(CDlgFileOpen::kIdList, CListBox::kNotifyClick);
    EXPECT_EQ(longName, pFiles->GetNameField()->GetText());

    // Listed names keep their bytes on disk; a new one is written in UTF-8.
    const struct {
        std::string typed;
        std::string onDisk;
    } aCases[] = {{shownUtf8, utf8Name}, {"\xd6l", latin1Name}, {"Gr\xfc\xdf" "e", "Gr\xc3\xbc\xc3\x9f" "e"}};
    for (const auto& c : aCases) {
        pFiles->Open("Titel", "OK", names.string().c_str(), "");
        pFiles->GetNameField()->SetText(c.typed.c_str());
        pFiles->OnNotify(CDlgFileOpen::kIdOk, kReleased);
        EXPECT_EQ((names / c.onDisk).string(), pFiles->GetChosenPath()) << c.typed;
        EXPECT_EQ(0, pFiles->IsShown());
    }

    // Among the places, with the experiments folder first, OK says why nothing happens.
    pFiles->SetExperimentsFolder(m_tree.string().c_str());
    pFiles->Open("Titel", "OK", "", "name");
    ASSERT_EQ(3u, pFiles->GetEntries().size());
    EXPECT_EQ(m_tree.string(), pFiles->GetEntries()[0].path);
    const std::string place = pList->GetItemText(pList->FindItemByData(CListBox::Pos(), 0));
    EXPECT_EQ(0u, place.find(m_world.m_pGame->LookupString("experiments_folder"))) << place;
    pFiles->OnNotify(CDlgFileOpen::kIdOk, kReleased);
    EXPECT_EQ(1, pFiles->IsShown());
    CDlgMessageBox* pWhy = Question(pFiles);
    ASSERT_NE(nullptr, pWhy);
    EXPECT_STREQ(m_world.m_pGame->LookupString("choose_a_folder_first"), pWhy->GetText());
    EXPECT_STRNE("choose_a_folder_first", pWhy->GetText());
}

// Inside the game's experiments folder the path row names it as the places
// do; OK with an empty name field says why nothing happens and chooses nothing.
TEST_F(FileDialogTest, TheExperimentsFolderIsNamedAndAnEmptyNameIsExplained)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    CDlgFileOpen* pFiles = Files();
    pFiles->SetFilter("cme");
    pFiles->SetExperimentsFolder((m_tree.string() + "/").c_str());
    const char* pszNamed = m_world.m_pGame->LookupString("experiments_folder");
    const struct {
        std::string folder;
        std::string shown;
    } aCases[] = {{m_tree.string(), pszNamed}, {(m_tree / "sub").string(), "../sub/"}};
    for (const auto& c : aCases) {
        pFiles->Open("Titel", "OK", c.folder.c_str(), "");
        EXPECT_EQ(c.shown, pFiles->GetChild(CDlgFileOpen::kIdPath)->GetLabel()) << c.folder;
    }

    pFiles->Open("Titel", "OK", m_tree.string().c_str(), "");
    pFiles->OnNotify(CDlgFileOpen::kIdOk, kReleased);
    EXPECT_EQ(1, pFiles->IsShown());
    EXPECT_EQ(std::string(), pFiles->GetChosenPath());
    CDlgMessageBox* pWhy = Question(pFiles);
    ASSERT_NE(nullptr, pWhy);
    EXPECT_STREQ(m_world.m_pGame->LookupString("write_a_file_name_first"), pWhy->GetText());
    EXPECT_STRNE("write_a_file_name_first", pWhy->GetText());
}

// Export and import without a folder of their own start among the places,
// and the first place is the player's experiments folder, made on the way.
TEST_F(FileDialogTest, TheFirstPlaceIsThePlayersExperimentsFolder)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    const fs::path player = fs::absolute("player") / "experiments";
    m_world.m_app.m_importExportPath.clear();
    m_world.m_app.m_exportsFolder = player.string();
    m_world.MakeLab(1);
    CDlgChooseLevel* pChoice = m_world.Dialog<CDlgChooseLevel>();
    CDlgFileOpen* pFiles = Files();
    for (const int nButton : {CDlgChooseLevel::kIdExport, CDlgChooseLevel::kIdImport}) {
        SCOPED_TRACE(nButton);
        pChoice->Open();
        pChoice->GetList()->SetSelection(pChoice->GetList()->GetItems().GetPosAt(0));
        pChoice->OnNotify(nButton, kReleased);
        ASSERT_EQ(1, pFiles->IsShown());
        ASSERT_FALSE(pFiles->GetEntries().empty());
        EXPECT_EQ(player.string(), pFiles->GetEntries()[0].path);
        EXPECT_TRUE(fs::is_directory(player));
        pFiles->OnNotify(CDlgFileOpen::kIdCancel, kReleased);
    }
}

TEST_F(FileDialogTest, AnExperimentTravelsFromOneLabToAnotherThroughAFile)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    CTIMGame* pGame = m_world.m_pGame;
    const fs::path exchange = fs::absolute("exchange");
    fs::create_directories(exchange);
    m_world.m_app.m_importExportPath = exchange.string();
    m_world.MakeLab(2);
    const std::vector<uint8_t> sent = gametest::Payload(*pGame->GetContent()->GetChunk(1));

    // Export e2 of the game lab.
    CDlgChooseLevel* pChoice = m_world.Dialog<CDlgChooseLevel>();
    CDlgFileOpen* pFiles = Files();
    pChoice->Open();
    pChoice->GetList()->SetSelection(pChoice->GetList()->GetItems().GetPosAt(1));
    pChoice->OnNotify(CDlgChooseLevel::kIdExport, kReleased);
    ASSERT_EQ(1, pFiles->IsShown());
    EXPECT_EQ(exchange.string(), pFiles->GetCurrentFolder());
    EXPECT_STREQ("e2", pFiles->GetNameField()->GetText());
    EXPECT_STREQ(pGame->LookupString("Export"), pFiles->GetChild(CDlgFileOpen::kIdOk)->GetLabel());
    pFiles->OnNotify(CDlgFileOpen::kIdOk, kReleased);
    EXPECT_EQ(0, pFiles->IsShown());
    ASSERT_TRUE(fs::exists(exchange / "e2.cme"));
    const auto written = fs::last_write_time(exchange / "e2.cme");

    // Exporting over it asks first; No keeps the file and the dialog.
    pChoice->OnNotify(CDlgChooseLevel::kIdExport, kReleased);
    pFiles->OnNotify(CDlgFileOpen::kIdOk, kReleased);
    ASSERT_EQ(1, pFiles->IsShown());
    CDlgMessageBox* pQuestion = Question(pFiles);
    ASSERT_NE(nullptr, pQuestion);
    EXPECT_STREQ(pGame->LookupString("file_exists_overwrite_q"), pQuestion->GetText());
    pQuestion->OnNotify(CDlgMessageBox::kNo, kReleased);
    EXPECT_EQ(1, pFiles->IsShown());
    EXPECT_TRUE(written == fs::last_write_time(exchange / "e2.cme"));
    // Yes writes it anew.
    pFiles->OnNotify(CDlgFileOpen::kIdOk, kReleased);
    ASSERT_NE(nullptr, Question(pFiles));
    Question(pFiles)->OnNotify(CDlgMessageBox::kYes, kReleased);
    EXPECT_EQ(0, pFiles->IsShown());
    EXPECT_EQ(nullptr, Question(pFiles));
    EXPECT_EQ(std::string("'e2' ") + pGame->LookupString("successfully_exported"), m_world.LastMessage());
    // Only the file is in the folder: no temporary file is left beside it.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(exchange), fs::directory_iterator()));

    // Import it into the editor lab, which has an experiment of its own.
    m_world.MakeLab(1, 1);
    pGame->EnterLabMode();
    pChoice->Open();
    pChoice->OnNotify(CDlgChooseLevel::kIdImport, kReleased);
    ASSERT_EQ(1, pFiles->IsShown());
    EXPECT_EQ((std::vector<std::string>{"[..]", "e2"}), Texts(*pFiles));
    Enter(pFiles, "e2");
    EXPECT_EQ(0, pFiles->IsShown());
    EXPECT_EQ((exchange / "e2").string(), pFiles->GetChosenPath());
    ASSERT_EQ(2, pGame->GetContent()->GetChunkCount());
    ASSERT_EQ(1, pGame->LoadLab());
    CWorldChunk* pArrived = pGame->GetContent()->FindChunk("e2");
    ASSERT_NE(nullptr, pArrived);
    EXPECT_EQ(sent, gametest::Payload(*pArrived));
    EXPECT_STREQ("e1", pGame->GetContent()->GetChunk(0)->GetName());
}

// With no folder to start from, an export opens among the places, and the
// first of them is the player's own exports folder, made when it is missing.
TEST_F(FileDialogTest, ExportStartsFromThePlayersExportsFolder)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    const fs::path exports = fs::absolute("player") / "data" / "experiments";
    fs::remove_all(exports);
    m_world.m_app.m_exportsFolder = exports.string();
    m_world.m_app.m_importExportPath = "";
    m_world.MakeLab(1);
    CDlgChooseLevel* pChoice = m_world.Dialog<CDlgChooseLevel>();
    CDlgFileOpen* pFiles = Files();
    pChoice->Open();
    pChoice->GetList()->SetSelection(pChoice->GetList()->GetItems().GetPosAt(0));
    pChoice->OnNotify(CDlgChooseLevel::kIdExport, kReleased);
    ASSERT_EQ(1, pFiles->IsShown());
    ASSERT_FALSE(pFiles->GetEntries().empty());
    EXPECT_EQ(exports.string(), pFiles->GetEntries()[0].path);
    EXPECT_TRUE(fs::is_directory(exports));
    // Entering it lists the folder, ready for the export's name.
    CListBox* pList = pFiles->GetList();
    pList->SetSelection(pList->FindItemByData(CListBox::Pos(), 0));
    pFiles->OnNotify(CDlgFileOpen::kIdList, CListBox::kNotifyDoubleClick);
    EXPECT_EQ(exports.string(), pFiles->GetCurrentFolder());
    EXPECT_STREQ("e1", pFiles->GetNameField()->GetText());
}

namespace {

class CCountingSound : public CSoundDeviceNull {
public:
    int Stop(int nChannel, int bRewind) override
    {
        m_stopped.push_back(nChannel);
        return CSoundDeviceNull::Stop(nChannel, bRewind);
    }
    std::vector<int> m_stopped;
};

} // namespace

TEST(MemoBoxDialog, ClosingWithoutSpeechTouchesNoChannel)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_memobox");
    ASSERT_TRUE(world.IsReady());
    CCountingSound sound;
    world.m_app.m_pSound = &sound;
    CDlgMemoBox* pMemoBox = world.Dialog<CDlgMemoBox>();
    ASSERT_NE(nullptr, pMemoBox->GetMemo());
    EXPECT_EQ(0, pMemoBox->GetMemo()->IsEditable());
    pMemoBox->Open("Bringe die Kugel in den Korb.");
    EXPECT_EQ(1, pMemoBox->IsShown());
    EXPECT_STREQ("Bringe die Kugel in den Korb.", pMemoBox->GetMemo()->GetText().GetText());
    ASSERT_EQ(-1, world.m_pGame->GetSpeechChannel());
    pMemoBox->OnNotify(CDlgMemoBox::kIdScrollDown, kReleased);
    pMemoBox->OnNotify(CDlgMemoBox::kIdClose, kReleased);
    EXPECT_EQ(0, pMemoBox->IsShown());
    EXPECT_TRUE(sound.m_stopped.empty());
}
