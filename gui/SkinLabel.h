#pragma once
// The text a skinned window shows for its name: a window named in a GUI
// script shows the string table's text for its name when the table has one,
// else the name as it stands. A text that code set as it is to be shown (a
// path, a text already looked up) is shown literally: looking it up again
// could replace it by an unrelated entry whose name happens to occur in it.
class IGuiResources;

// pszName looked up through the resources unless bLiteral; never null.
const char* SkinLabel(IGuiResources* pResources, const char* pszName, int bLiteral);
