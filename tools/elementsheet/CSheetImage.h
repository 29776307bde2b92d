#pragma once
// The contact sheet: an RGB picture made of equal cells in rows, each cell a
// picture with a caption beneath it, written as a PNG file.
//
// Captions are drawn with FreeType from a TrueType font file (DejaVu Sans on
// Debian); without the font the sheet has no captions. The PNG is written
// uncompressed (stored deflate blocks), which every viewer reads and which
// needs no compression library.
#include <cstdint>
#include <string>
#include <vector>

class CSheetImage {
public:
    // A sheet of nCells cells of nCellSize square pictures, nColumns across,
    // each with a caption band of nCaptionHeight pixels beneath it.
    CSheetImage(int nCells, int nColumns, int nCellSize, int nCaptionHeight);
    ~CSheetImage();
    CSheetImage(const CSheetImage&) = delete;
    CSheetImage& operator=(const CSheetImage&) = delete;

    // Loads the caption font; 0 when it cannot be read (captions are then left out).
    int LoadFont(const char* pszFontFile, int nPixelHeight);

    // Copies a cell's picture (rows top to bottom, 0xAARRGGBB, nCellSize
    // square) into cell nCell.
    void PutPicture(int nCell, const std::vector<uint32_t>& argb);
    // Writes a caption centred under cell nCell in a dark colour, cut to fit.
    void PutCaption(int nCell, const std::string& text);
    // Fills a cell's picture with one colour (an element that could not be drawn).
    void FillCell(int nCell, uint32_t nRgb);

    // Writes the sheet as a PNG file through a temporary file; 0 on failure.
    int WritePng(const char* pszPath) const;

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

private:
    void CellOrigin(int nCell, int* pnX, int* pnY) const;
    void BlendPixel(int x, int y, uint32_t nRgb, int nCoverage);
    // The caption's advance in pixels, as FreeType would lay it out.
    int MeasureText(const std::string& text) const;

    int m_nColumns = 1;
    int m_nCellSize = 0;
    int m_nCaptionHeight = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<uint8_t> m_aRgb;
    void* m_pLibrary = nullptr; // FT_Library
    void* m_pFace = nullptr;    // FT_Face
};
