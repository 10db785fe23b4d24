/*
 * Plain record of viewer settings; a default one has empty strings, false flags, no page range and
 * one copy.
 */
#pragma once

#include <string>
#include <vector>

namespace folvane {

// The catalog's page layout and mode and its ViewerPreferences dictionary.
struct PdfViewerPreferences {
    // The names are free strings, so the struct itself does not restrict them to the values of the
    // PDF standard.
    std::string pageLayout;
    std::string pageMode;
    bool hideToolbar = false;
    bool hideMenubar = false;
    bool hideWindowUI = false;
    bool fitWindow = false;
    bool centerWindow = false;
    bool displayDocTitle = false;
    std::string nonFullScreenPageMode;
    std::string direction;
    std::string viewArea;
    std::string viewClip;
    std::string printArea;
    std::string printClip;
    std::string printScaling;
    std::string duplex;
    bool pickTrayByPdfSize = false;
    std::vector<int> printPageRange;
    int numCopies = 1;
};

} // namespace folvane
