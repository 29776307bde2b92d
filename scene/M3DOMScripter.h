#pragma once
// The scene scripter: reads scene text (element scripts, the text of a
// level record, the generated background) into the scene tree, and writes a
// node tree back as text.
//
// Scene text is block-script text: named blocks are nodes, "3DO name" entries
// placed objects, other tokens keys with values; a TEMPLATES block defines
// nodes and objects that later blocks and entries of the same name copy.
// Mode 1 (add) makes a node for every block; mode 0 (modify) looks for the
// block's node under the parent first and changes it, and changes the
// parent's existing objects in order.
//
// The text is untrusted (it arrives in players' experiment files): tokens
// and names have no fixed buffers (names are held to 79 characters), blocks
// nest at most kMaxDepth deep, numbers must be whole tokens (a value that is
// missing never swallows the "}" behind it), one read makes at most
// kMaxNodesPerRead nodes and kMaxObjectsPerRead objects, modify mode skips an object block it has no object
// for, and a CONNECT path that does not resolve is logged and ignored.
//
// A token outside every block that is not a block name is fatal: the log
// gets a line, the viewport is asked to quit (exit code 666) and the read
// fails.
#include "core/CScript.h"
#include <cstddef>
#include <string>

class CStr;
class CViewport;
class C3DObject;
class M3DOM;
class M3DOMNode;
class M3DOMScene;
struct C3DObjectTag;
template <typename Owner, typename Value> struct SNumberKey;

class M3DOMScripter : public CScript {
public:
    enum { kModeModify = 0, kModeAdd = 1 };
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxNodesPerRead = 20000;
    // Placed objects one read may make (template copies included).
    static constexpr int kMaxObjectsPerRead = 50000;
    static constexpr int kFatalExitCode = 666;
    typedef void (*ProgressFunction)(void* pValue);

    explicit M3DOMScripter(M3DOM* pManager);
    ~M3DOMScripter() override = default;

    // The viewport that a fatal error asks to quit (not owned; may be null).
    void SetViewport(CViewport* pViewport) { m_pViewport = pViewport; }
    // Called with the value every fifth block read (both must be set).
    void SetProgressCallback(ProgressFunction pFunction, void* pValue);

    // Loads a block-script file (plain or scrambled with the key) and reads
    // it in add mode under the parent (none: the scene's top level). Answers
    // the load's result (bytes of text, 0 on failure).
    int LoadMOs(M3DOMNode* pParent, const char* pszPath, const char* pKey, int nKeyLength);
    // Reads nLength characters of text under the parent in a mode. Answers
    // the number of node blocks read, or 0 when the read stopped at an error
    // (HasFailed; what was read up to the error stays in the scene).
    int AddMOsFromText(M3DOMNode* pParent, const char* pText, int nLength, int nMode);
    // Reads one range [pStart, pEnd) under the parent; 1, or 0 when reading
    // must stop (fatal token, unbalanced braces, nesting, node or object limit).
    int AddScriptMOs(M3DOMNode* pParent, const char* pStart, const char* pEnd, int nMode);
    // Reads one "3DO" entry named pszName at *ppPos (behind the name) for the
    // node (or none); nIndex is the entry's number in its range. 0 only for
    // unbalanced braces or a spent object budget.
    int AddScriptOs(M3DOMNode* pNode, const char* pszName, const char** ppPos, const char* pEnd, int nIndex,
                    int bModify);
    // Appends the node and its subtree as scene text at a depth. Values are
    // written whenever they differ from what reading the text back starts
    // from (the template of the same name, else the defaults).
    void WriteMOs(const M3DOMNode* pNode, CStr* pText, int nDepth) const;

    // While set, a TEMPLATES block fails the read before anything of it is
    // read: text from a player's file must not change the game's templates.
    void SetTemplatesRefused(int bRefused) { m_bTemplatesRefused = bRefused ? 1 : 0; }
    int HasFailed() const { return m_bFailed; }
    // kFatalExitCode after a fatal error, else 0.
    int GetQuitCode() const { return m_nQuitCode; }
    int IsTemplateMode() const { return m_bTemplateMode; }

private:
    // Token helpers: the next token (copied, any length) and a look at it.
    bool NextToken(const char** ppPos, const char* pEnd, std::string* pToken);
    bool PeekToken(const char* pPos, const char* pEnd, std::string* pToken);
    // Strict values: the whole token must be the value; on failure the
    // position stays before the token.
    bool ReadInt(const char** ppPos, const char* pEnd, int* pnValue);
    bool ReadFloat(const char** ppPos, const char* pEnd, float* pfValue);
    bool ReadVec(const char** ppPos, const char* pEnd, CVector3* pvValue);
    bool ReadNumber(const char** ppPos, const char* pEnd, int* pnValue) { return ReadInt(ppPos, pEnd, pnValue); }
    bool ReadNumber(const char** ppPos, const char* pEnd, float* pfValue)
    {
        return ReadFloat(ppPos, pEnd, pfValue);
    }
    // A word value (a name, an axis word): any token but a brace.
    bool ReadWord(const char** ppPos, const char* pEnd, std::string* pWord);
    // An axis word (ignored) and a vector, as "ROT" and "ROTREL" take them.
    bool ReadAxesAndVec(const char** ppPos, const char* pEnd, CVector3* pvValue);
    // When the key is in the table: reads its number into the field (or logs
    // the key's line) and answers true.
    template <typename Owner, typename Value, size_t N>
    bool ReadNumberKey(const SNumberKey<Owner, Value> (&aKeys)[N], const std::string& key, Owner* pOwner,
                       const char** ppPos, const char* pEnd);

    M3DOMScene* TargetScene() const;
    // The entries of one range (AddScriptMOs without the progress and depth checks).
    int ReadRange(M3DOMNode* pParent, const char* pStart, const char* pEnd, int nMode);
    // Reads the block at *ppPos (at its "{") named name: a TEMPLATES block or
    // a node chosen by ChooseNode; moves behind the block. 0 when reading must stop.
    int ReadBlock(M3DOMNode* pParent, const std::string& name, const char** ppPos, const char* pEnd, int nMode,
                  int nNodeBlocks);
    M3DOMNode* ChooseNode(M3DOMNode* pParent, const std::string& name, int nMode, int nStart);
    void ReadNodeKey(M3DOMNode* pNode, const std::string& key, const char** ppPos, const char* pEnd);
    void ReadPosRel(M3DOMNode* pNode, const char** ppPos, const char* pEnd);
    void ReadConnect(M3DOMNode* pNode, const char** ppPos, const char* pEnd);
    // Moves the node so that its tag A (none: its own position) lies on tag B.
    void MoveTagOnto(M3DOMNode* pNode, const C3DObjectTag* pTagA, const C3DObjectTag* pTagB);
    void ReadBits(M3DOMNode* pNode, const char** ppPos, const char* pEnd);
    // Reads the keys of an object block; answers when the entry ends.
    void ReadObjectKeys(C3DObject* pObject, const char* pPos, const char* pEnd);
    // One key of an object block that is not a plain number; false when its
    // value is missing and the entry ends.
    bool ReadObjectKey(C3DObject* pObject, const std::string& key, const char** ppPos, const char* pEnd);
    bool ReadModel(C3DObject* pObject, const char** ppPos, const char* pEnd);
    void ReadFrame(C3DObject* pObject, const char** ppPos, const char* pEnd);
    void Fatal(const std::string& token);
    // The node's own lines and its "3DO" entries, each compared with what
    // reading back starts from (the template node, else the defaults).
    void WriteTree(const M3DOMNode* pNode, std::string* pText, int nDepth) const;
    void WriteNodeValues(const M3DOMNode* pNode, const M3DOMNode* pTemplate, std::string* pText,
                         int nDepth) const;
    void WriteNodeObjects(const M3DOMNode* pNode, const M3DOMNode* pTemplate, std::string* pText,
                          int nDepth) const;
    // Charges nodes and objects against the read's budgets; false (logged) when spent.
    bool Charge(int nNodes, int nObjects);

    M3DOM* m_pManager = nullptr;
    CViewport* m_pViewport = nullptr;
    int m_bTemplateMode = 0;
    ProgressFunction m_pProgress = nullptr;
    void* m_pProgressValue = nullptr;
    unsigned m_nBlockCounter = 0;
    int m_nDepth = 0;
    int m_nBlocksRead = 0;
    int m_nNodesMade = 0;
    int m_nObjectsMade = 0;
    int m_bFailed = 0;
    int m_bTemplatesRefused = 0;
    int m_nQuitCode = 0;
};
