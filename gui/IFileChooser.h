#pragma once
// What the desktop reads of the file dialog after it reported a chosen file:
// the chosen path (folder, "/", file name without extension) and the folder
// the dialog shows, with "/" as separator and no trailing one. The file
// dialog implements it.
class IFileChooser {
public:
    virtual const char* GetChosenPath() const = 0;
    virtual const char* GetCurrentFolder() const = 0;

protected:
    ~IFileChooser() = default;
};
