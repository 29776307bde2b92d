/*
 * Parses one experiment description into an SExperiment. ParseExperiment resets the output and
 * passes each line, with its 1-based number, to a CParser. The parser picks a handler by the
 * line's first word, and the handlers append elements, connections, bar entries and events. Finish
 * then checks the rules that need the whole file: a name, a text, at least one goal, and known
 * targets and connection ends. The first fault stops parsing and leaves "file:line: message" in
 * the error. LoadExperiment reads a file whole and uses its base name in those messages.
 */
#include "ExperimentDescription.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr unsigned kMaxTime = 3600;
// Sizes the name table in Gravity; the matched index becomes nGravity.
constexpr unsigned kGravityModes = 3;
constexpr int kMaxCount = 99;
constexpr int kMaxTurns = 32;
constexpr float kBoardReach = 20.0f; // coordinates beyond this are typing faults

std::vector<std::string> SplitWords(const std::string& line)
{
    // Any run of blanks or tabs separates words, so a line holding only blanks yields no words.
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

bool ToFloat(const std::string& word, float* pValue)
{
    // strtod on an empty string converts nothing but leaves pEnd on the terminator, so without
    // this check "" would pass as 0.
    if (word.empty()) return false;
    char* pEnd = nullptr;
    errno = 0;
    const double d = std::strtod(word.c_str(), &pEnd);
    // Rejects range errors, trailing characters ("1.5x"), inf and nan, and magnitudes above a
    // million; "2e7" parses but fails here.
    if (errno || *pEnd || !std::isfinite(d) || std::fabs(d) > 1e6) return false;
    *pValue = static_cast<float>(d);
    return true;
}

bool ToInt(const std::string& word, long nMin, long nMax, int* pValue)
{
    // Same guard as in ToFloat: an empty word would otherwise read as 0.
    if (word.empty()) return false;
    char* pEnd = nullptr;
    errno = 0;
    // Base 10, so "010" is ten. The range is inclusive: for time, "3600" passes while "0" and
    // "3601" fail.
    const long n = std::strtol(word.c_str(), &pEnd, 10);
    if (errno || *pEnd || n < nMin || n > nMax) return false;
    *pValue = static_cast<int>(n);
    return true;
}

// The rest of a line after its keyword, trimmed.
std::string RestOf(const std::string& line, const std::string& keyword)
{
    // The keyword is the line's first word, so its first occurrence is the keyword itself. "name
    // Ball drop " gives "Ball drop"; inner spacing is kept.
    std::string rest = line.substr(line.find(keyword) + keyword.size());
    const size_t first = rest.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    rest = rest.substr(first);
    // Cannot be npos here, because the rest has at least one non-blank character.
    return rest.substr(0, rest.find_last_not_of(" \t") + 1);
}

class CParser {
public:
    CParser(const std::string& fileName, SExperiment* pOut) : m_file(fileName), m_pOut(pOut) {}

    bool Line(const std::string& raw, int nLine)
    {
        m_nLine = nLine;
        std::string line = raw;
        // Strips one trailing carriage return, so lines ending in CRLF read the same and name or
        // text values do not end in '\r'.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> words = SplitWords(line);
        // Skips blank lines and lines whose first word starts with '#'. A '#' later on a line is
        // ordinary text.
        if (words.empty() || words[0][0] == '#') return true;
        const std::string& key = words[0];
        // Name and text take the raw rest of the line; every other keyword works on the split
        // words.
        if (key == "name") return Name(RestOf(line, key));
        if (key == "text") return Text(RestOf(line, key));
        if (key == "time") return Time(words);
        if (key == "gravity") return Gravity(words);
        // part and solution share one handler and differ only in the bSolution flag.
        if (key == "part") return Element(words, 0);
        if (key == "solution") return Element(words, 1);
        if (key == "bar") return Bar(words);
        if (key == "rope" || key == "belt" || key == "cable") return Connection(words);
        if (key == "event") return Event(words);
        return Fail("unknown keyword '" + key + "'");
    }

    bool Finish()
    {
        // A line number of 0 makes Fail leave out the line, because these faults concern the whole
        // file; element and connection checks below set their own line.
        m_nLine = 0;
        if (m_pOut->name.empty()) return Fail("the experiment has no name");
        if (m_pOut->texts.empty()) return Fail("the experiment has no text");
        int nGoals = 0;
        for (const SElementSpec& e : m_pOut->elements) {
            // An element counts as a goal when it has the goal flag or a target.
            if (e.bGoal || !e.target.empty()) ++nGoals;
            if (e.bSolution && (e.bGoal || !e.target.empty())) {
                // The editor clears a goal when it unlocks a part, and the
                // other way round: the player's parts carry no goals.
                m_nLine = e.nLine;
                return Fail("a part the player places cannot carry a goal or a target");
            }
            // Targets are resolved here rather than in Option, so a target may name an element
            // declared later in the file.
            if (!e.target.empty() && !m_pOut->Find(e.target)) {
                m_nLine = e.nLine;
                return Fail("unknown target '" + e.target + "'");
            }
        }
        if (!nGoals) return Fail("the experiment has no goal");
        // Connection ends are also resolved after every element is known. Only the labels are
        // checked here, not the tags after the dot.
        for (const SConnectionSpec& c : m_pOut->connections) {
            m_nLine = c.nLine;
            if (!m_pOut->Find(c.labelA) || !m_pOut->Find(c.labelB))
                return Fail("a connection names an unknown element");
            if (c.labelA == c.labelB) return Fail("a connection joins an element to itself");
        }
        return true;
    }

    const std::string& Error() const { return m_error; }

private:
    bool Fail(const std::string& message)
    {
        // Gives "lab.txt:12: bad position", or "lab.txt: the experiment has no goal" when the line
        // number is 0.
        m_error = m_file + (m_nLine ? ":" + std::to_string(m_nLine) : std::string()) + ": " + message;
        return false;
    }

    bool Name(const std::string& name)
    {
        if (name.empty()) return Fail("empty name");
        if (!m_pOut->name.empty()) return Fail("a second name");
        m_pOut->name = name;
        return true;
    }

    bool Text(const std::string& text)
    {
        if (text.empty()) return Fail("empty text");
        // Each text line adds one sentence; Description joins them later.
        m_pOut->texts.push_back(text);
        return true;
    }

    bool Time(const std::vector<std::string>& words)
    {
        int n = 0;
        // Exactly one argument is allowed.
        if (words.size() != 2 || !ToInt(words[1], 1, kMaxTime, &n)) return Fail("time wants seconds, 1 to 3600");
        m_pOut->nTime = static_cast<unsigned>(n);
        return true;
    }

    bool Gravity(const std::vector<std::string>& words)
    {
        static const char* const kNames[kGravityModes] = {"earth", "moon", "none"};
        // The word count is part of the loop condition, so a wrong count goes straight to Fail.
        // The table order sets nGravity: earth 0, moon 1, none 2.
        for (unsigned i = 0; words.size() == 2 && i < kGravityModes; ++i) {
            if (words[1] == kNames[i]) {
                m_pOut->nGravity = i;
                return true;
            }
        }
        return Fail("gravity is earth, moon or none");
    }

    bool Element(const std::vector<std::string>& words, int bSolution)
    {
        SElementSpec e;
        e.nLine = m_nLine;
        e.bSolution = bSolution;
        // At least a label, a template, x and y are needed.
        if (words.size() < 5) return Fail("'" + words[0] + "' wants a label, a template and a position");
        e.label = words[1];
        e.templ = words[2];
        // Only earlier elements are searched, since this one is not stored yet; part and solution
        // labels share one namespace.
        if (m_pOut->Find(e.label)) return Fail("the label '" + e.label + "' is used twice");
        if (e.templ.compare(0, 4, "tmo_") != 0) return Fail("'" + e.templ + "' is no element template");
        // Each coordinate must be within ±20, on top of ToFloat's own limit.
        if (!ToFloat(words[3], &e.x) || !ToFloat(words[4], &e.y) || std::fabs(e.x) > kBoardReach ||
            std::fabs(e.y) > kBoardReach)
            return Fail("bad position");
        // Option advances i past any arguments it consumes, so this loop's ++i lands on the next
        // option word.
        for (size_t i = 5; i < words.size(); ++i) {
            if (!Option(words, &i, &e)) return false;
        }
        m_pOut->elements.push_back(e);
        return true;
    }

    bool Event(const std::vector<std::string>& words)
    {
        static const char* const kWhats[] = {"moves", "turns", "near", "goal", "state", "power", "wind", "gone"};
        if (words.size() < 3) return Fail("event wants what happens and an element");
        SEventSpec ev;
        ev.nLine = m_nLine;
        ev.what = words[1];
        if (std::find(std::begin(kWhats), std::end(kWhats), ev.what) == std::end(kWhats))
            return Fail("unknown event '" + ev.what + "'");
        // The text before the first dot is the label and the rest is the part, so "lever.arm"
        // gives label "lever" and part "arm".
        const size_t nDot = words[2].find('.');
        ev.label = words[2].substr(0, nDot);
        if (nDot != std::string::npos) ev.part = words[2].substr(nDot + 1);
        // Unlike targets, an event's element must already be declared above the event line.
        if (!m_pOut->Find(ev.label)) return Fail("unknown label '" + ev.label + "'");
        if (ev.what == "near") {
            // Needs exactly "event near a b d", where b is a known label and d is positive.
            if (words.size() != 5 || !m_pOut->Find(words[3]) || !ToFloat(words[4], &ev.fValue) || ev.fValue <= 0.0f)
                return Fail("near wants two elements and a distance");
            ev.other = words[3];
        } else if (ev.what == "state") {
            if (words.size() != 4 || !ToFloat(words[3], &ev.fValue)) return Fail("state wants an element and a state");
        } else if (words.size() != 3) {
            return Fail("'" + ev.what + "' wants one element");
        }
        m_pOut->events.push_back(ev);
        return true;
    }

    // *pi points at the option word. Options that take arguments move it onto their last argument.
    bool Option(const std::vector<std::string>& words, size_t* pi, SElementSpec* pE)
    {
        const std::string& w = words[*pi];
        const bool bMore = *pi + 1 < words.size();
        if (w == "flip") {
            pE->bFlip = 1;
        } else if (w == "goal") {
            pE->bGoal = 1;
        } else if (w == "optional") {
            pE->bOptional = 1;
        } else if (w == "turn") {
            // Accepts -32 to 32 steps.
            if (!bMore || !ToInt(words[++*pi], -kMaxTurns, kMaxTurns, &pE->nTurns)) return Fail("turn wants steps");
        } else if (w == "state") {
            if (!bMore || !ToFloat(words[++*pi], &pE->fState)) return Fail("state wants a number");
            pE->bHasState = 1;
        } else if (w == "target") {
            if (!bMore) return Fail("target wants a label");
            pE->target = words[++*pi];
        } else if (w == "segments") {
            if (!bMore || !ToInt(words[++*pi], 3, 10, &pE->nSegments)) return Fail("segments wants 3 to 10");
        } else if (w == "size") {
            // Needs two more words, so index *pi + 2 must exist.
            if (*pi + 2 >= words.size() || !ToFloat(words[*pi + 1], &pE->fScaleX) ||
                !ToFloat(words[*pi + 2], &pE->fScaleY) || pE->fScaleX <= 0.0f || pE->fScaleY <= 0.0f)
                return Fail("size wants two positive numbers");
            *pi += 2;
        } else if (w == "points") {
            // The rest of the line: x y pairs of the fuse cord.
            for (++*pi; *pi < words.size(); ++*pi) {
                // Points takes every remaining word. After this loop *pi equals the word count, so
                // the caller's loop ends and nothing can follow.
                float f = 0.0f;
                if (!ToFloat(words[*pi], &f)) return Fail("points wants numbers");
                pE->points.push_back(f);
            }
            // Needs an even count of 4 to 20 numbers, that is 2 to 10 pairs.
            if (pE->points.size() < 4 || pE->points.size() % 2 || pE->points.size() > 20)
                return Fail("points wants 2 to 10 x y pairs");
        } else {
            return Fail("unknown option '" + w + "'");
        }
        return true;
    }

    bool Bar(const std::vector<std::string>& words)
    {
        SBarSpec b;
        b.nLine = m_nLine;
        // Needs exactly a template starting with "tmo_" and a count of 1 to 99.
        if (words.size() != 3 || words[1].compare(0, 4, "tmo_") != 0 || !ToInt(words[2], 1, kMaxCount, &b.nCount))
            return Fail("bar wants a template and a count of 1 to 99");
        b.templ = words[1];
        m_pOut->bar.push_back(b);
        return true;
    }

    bool Connection(const std::vector<std::string>& words)
    {
        SConnectionSpec c;
        c.nLine = m_nLine;
        c.kind = words[0];
        // Needs two ends, optionally followed by the word "solution" and nothing else.
        if (words.size() < 3 || words.size() > 4 || (words.size() == 4 && words[3] != "solution"))
            return Fail(c.kind + " wants two ends and maybe 'solution'");
        c.bSolution = words.size() == 4;
        // The label is the text before the first dot and the tag the text after it. Without a dot
        // the whole word is the label and the tag is empty.
        auto split = [](const std::string& end, std::string* pLabel, std::string* pTag) {
            const size_t dot = end.find('.');
            *pLabel = end.substr(0, dot);
            *pTag = dot == std::string::npos ? std::string() : end.substr(dot + 1);
        };
        split(words[1], &c.labelA, &c.tagA);
        split(words[2], &c.labelB, &c.tagB);
        m_pOut->connections.push_back(c);
        return true;
    }

    std::string m_file;
    SExperiment* m_pOut;
    int m_nLine = 0;
    std::string m_error;
};

} // namespace

std::string SExperiment::Description() const
{
    std::string text;
    // Joins with single blanks: {"A.", "B."} gives "A. B."; no texts give an empty string.
    for (const std::string& sentence : texts) text += (text.empty() ? "" : " ") + sentence;
    return text;
}

const SElementSpec* SExperiment::Find(const std::string& label) const
{
    // Linear search returning the first match. The pointer points into elements and stays valid
    // only until that vector grows.
    for (const SElementSpec& e : elements) {
        if (e.label == label) return &e;
    }
    return nullptr;
}

bool ParseExperiment(const std::string& text, const std::string& fileName, SExperiment* pExperiment,
                     std::string* pError)
{
    *pExperiment = SExperiment();
    pExperiment->file = fileName;
    CParser parser(fileName, pExperiment);
    std::istringstream in(text);
    std::string line;
    int nLine = 0;
    // getline also returns a last line that has no newline.
    while (std::getline(in, line)) {
        if (!parser.Line(line, ++nLine)) {
            *pError = parser.Error();
            return false;
        }
    }
    if (!parser.Finish()) {
        *pError = parser.Error();
        return false;
    }
    return true;
}

bool LoadExperiment(const std::string& path, SExperiment* pExperiment, std::string* pError)
{
    // Binary mode keeps '\r' characters, which Line strips.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *pError = path + ": cannot be read";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The base name is the text after the last '/'; a path without '/' is used whole.
    const size_t slash = path.find_last_of('/');
    return ParseExperiment(text, slash == std::string::npos ? path : path.substr(slash + 1), pExperiment, pError);
}
