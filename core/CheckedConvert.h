#pragma once
// The one way a number read from a script becomes an integer. Script numbers
// are floats; converting one to int that is not finite or lies outside int is
// undefined behaviour, and a value outside what its key allows is bad content.
// Both fall back to the key's default with a warning that names the file and
// the key, so a damaged or hostile script never reaches the engine as a wild
// integer.
class CLogFile;

// The log that conversions write their warnings to (may be null: nothing is
// written). The application sets it once its log is open, and clears it
// before the log goes away.
void SetScriptNumberLog(CLogFile* pLog);
CLogFile* GetScriptNumberLog();

// fValue truncated toward zero when it is finite and the truncated value lies
// in nMin..nMax (both included); otherwise nDefault, with the log line
// "\t<file>: \"<key>\" = <value> is not a number in <min>..<max>, <default> used".
// pszFile and pszKey only name the value in that line (null: "?").
int ScriptNumberToInt(float fValue, int nDefault, int nMin, int nMax, const char* pszFile,
                      const char* pszKey);
