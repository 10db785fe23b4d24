#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"
#include "types/PdfSize.h"

namespace folvane {

class FzDrawDevice;

// The binding layer's record of one page: the page dictionary, the transforms PDF space ->
// rotated space (visible box at the origin, page rotation applied, y up) and rotated space ->
// device space (top-left origin, y down, times the user unit), and the library's loaded page.
class FzPage {
public:
    explicit FzPage(const FzObject& pageDict);
    ~FzPage();
    FzPage(const FzPage&) = delete;
    FzPage& operator=(const FzPage&) = delete;

    const FzObject& GetPageDict() const { return m_pageDict; }
    FzLibDoc GetDocument() const { return m_pageDict.GetDocument(); }
    int GetObjectNumber() const { return m_pageDict.GetObjectNumber(); }

    // The library's page, loaded on first use and kept; null when it cannot be loaded.
    pdf_page* GetLibraryPage();
    void DropLibraryPage();
    // The page's stored content drawn by the library's own interpreter into a white RGB
    // pixmap over the box (0, 0, width, height) through `matrix` (rounded outwards), as an
    // image; one reference for the caller, null when the page cannot be loaded or drawn.
    fz_image* RenderStoredContent(float width, float height, const PdfMatrix& matrix);
    // The page's stored content, without its annotations, drawn by the library's own
    // interpreter onto the device through `pdfToDevice` (PDF space to the device), with optional
    // content evaluated for printing or viewing. `stop` is asked before every drawing call and
    // ends the run once it answers true. Limits the interpreter lacks: saved states nested
    // deeper than kMaxSavedStates are not saved (it keeps a record of some hundred bytes for
    // each), and no more than kMaxFormRuns forms are drawn (forms that paint each other twice
    // double at every level). A restore of a state that was not saved cannot give back what
    // the content changed since: the run ends there, with *cutShort set, and the device holds
    // what was drawn before it. False when the library page cannot be loaded or the library
    // fails the run; the device then holds what was drawn, with the entries the run opened
    // closed.
    static constexpr int kMaxSavedStates = 16384;
    static constexpr int kMaxFormRuns = 100000;
    bool RunStoredContents(FzDrawDevice& device, const PdfMatrix& pdfToDevice, bool printing,
                           const std::function<bool()>& stop, bool* cutShort = nullptr);

    const PdfMatrix& GetDeviceMatrix() const { return m_deviceMatrix; }
    const PdfMatrix& GetRotatedMatrix() const { return m_rotatedMatrix; }
    // The rotated matrix the page would have under /Rotate `rotate` (0, 90, 180 or 270).
    PdfMatrix RotatedMatrixFor(int rotate) const;

    // Rectangles come back as the bounding box of the transformed corners.
    PdfRect RotatedToDeviceRect(const PdfRect& rect) const;
    PdfPoint RotatedToDevicePoint(const PdfPoint& point) const;
    PdfRect DeviceToRotatedRect(const PdfRect& rect) const;
    PdfPoint DeviceToRotatedPoint(const PdfPoint& point) const;
    PdfRect PdfToRotatedRect(const PdfRect& rect) const;
    PdfPoint PdfToRotatedPoint(const PdfPoint& point) const;
    PdfRect RotatedToPdfRect(const PdfRect& rect) const;
    PdfPoint RotatedToPdfPoint(const PdfPoint& point) const;
    // The names the annotation code uses for the device matrix and its inverse; the rotated
    // matrix is applied separately, before (PDF -> device) or after (device -> PDF).
    PdfRect PdfToDeviceRect(const PdfRect& rect) const { return RotatedToDeviceRect(rect); }
    PdfPoint PdfToDevicePoint(const PdfPoint& point) const { return RotatedToDevicePoint(point); }
    PdfRect DeviceToPdfRect(const PdfRect& rect) const { return DeviceToRotatedRect(rect); }
    PdfPoint DeviceToPdfPoint(const PdfPoint& point) const { return DeviceToRotatedPoint(point); }

    // The value on the page or its nearest ancestor; empty when none has it.
    FzObject GetInheritedAttribute(const char* key) const;
    // Before the page goes under newParent: copies what it inherits (MediaBox, CropBox, Rotate,
    // Resources) onto the page itself, and pins the default of a value it had from nowhere
    // that the new place would give it, so that the page looks the same there.
    static void PinInheritedAttributes(const FzObject& pageDict, const FzObject& newParent);
    // Normalised; [0 0 612 792] when the inherited MediaBox has no area.
    PdfRect GetMediaBox() const;
    // Normalised; all zero when missing.
    PdfRect GetCropBox() const;
    // 0, 90, 180, 270, or 360 (which means no rotation).
    int GetRotate() const;
    // The page's own UserUnit, an integer or a real, when it lies within these bounds; else 1.
    static constexpr float kMinUserUnit = 0.001f;
    static constexpr float kMaxUserUnit = 75000.0f;
    float GetUserUnit() const;
    FzObject GetResources() const;
    // Whether the page's resources, or those of its forms, patterns and Type 3 fonts, set a blend
    // mode other than Normal: such a page is drawn on an empty backdrop. True when the walk
    // meets more than it reads.
    bool ResourcesUseBlending() const;
    // Displayed width and height in device units.
    PdfSize GetPageSize() const;
    // The setters write on the page itself and recompute both matrices.
    void SetRotate(int angle);
    void SetMediaBox(const PdfRect& rect);
    void SetCropBox(const PdfRect& rect);
    void UpdateDeviceMatrix();
    void UpdateRotatedMatrix();

    FzObject GetContents() const;
    void SetContents(const FzObject& contents);
    // Replaces the page content by these content-stream bytes, stored Flate-compressed: into
    // the page's own stream, or into a new one when asked (a stream other pages show too).
    bool WriteContents(const void* data, size_t size, bool newStream = false);
    bool WriteContents(const std::string& bytes) { return WriteContents(bytes.data(), bytes.size()); }
    void SetResources(const FzObject& resources);

    // A comment annotation (markup kinds; a Text annotation unless it replies with no RT or
    // RT /R); with a subtype, that Subtype (and IT).
    static bool IsCommentAnnot(const FzObject& annot, const char* subtype = nullptr,
                               const char* intent = nullptr);
    int CountComments(const char* subtype = nullptr, const char* intent = nullptr) const;
    std::vector<FzObject> GetFileAttachmentAnnots() const;
    // The page's Annots as an array of its own: one that is an indirect object (which other
    // pages may list too) is first replaced by a direct copy on this page. Empty when the page
    // has no Annots array or the copy fails. Every change of the list goes through it.
    FzObject GetOwnAnnots();
    void AppendAnnotRef(int number, int generation);
    void AddAnnotWithPopup(const FzObject& annot);
    bool DeleteAnnot(int number, bool deleteObjects);
    // In one pass: a new Annots array without the entries that refer to these numbers (and the
    // dictionaries held in it at these addresses) goes on the page (no key when none is left); the array it had stays as it was, since other pages
    // may list the same one. The entries taken out; `previous` gets the Annots value the page
    // had and `current` the one it has now (empty handles for no key), for undo and redo.
    int RemoveAnnotRefs(const std::unordered_set<int>& numbers, FzObject& previous, FzObject& current,
                        const std::unordered_set<const void*>& direct = std::unordered_set<const void*>());
    // Puts a value RemoveAnnotRefs handed out back on the page (an empty handle removes the
    // key), when the page still has `expected` there (the very object); false otherwise.
    bool ReplaceAnnotsValue(const FzObject& expected, const FzObject& value);
    bool HoldsAnnotsValue(const FzObject& value) const;
    int RemoveCommentAnnots();

    // A new page object copied from this page, not yet in the page tree; empty on failure.
    FzObject ClonePageObject() const;
    static void CopyContentsAsOneStream(const FzObject& source, const FzObject& target);
    static void CopyResourcesWithXObjects(const FzObject& source, const FzObject& target);
    static void CopyAnnotations(const FzObject& source, const FzObject& target);
    static FzObject CloneAnnotObject(const FzObject& annot);
    static FzObject CloneAppearance(const FzObject& obj);
    // ClonePageObject's copy, but sharing this page's content streams, which nothing decodes: it
    // costs the same for a page of any size. A page's edits go into a stream of its own
    // (WriteContents).
    FzObject ClonePageObjectSharingContents() const;
    // Puts the page's content streams between two new streams of these bytes (Contents becomes
    // an array); the streams themselves are not touched, so other pages may share them.
    bool WrapContents(const std::string& before, const std::string& after);

private:
    // The area the matrices map: the media box cut to the crop box; the media box itself when the crop box has no area or
    // misses it.
    PdfRect GetVisibleBox() const;
    PdfRect VisibleBox(const PdfRect& media) const;
    FzObject GetOrCreateAnnots();

    FzObject m_pageDict;
    PdfMatrix m_deviceMatrix;
    PdfMatrix m_rotatedMatrix;
    pdf_page* m_libraryPage = nullptr;
};

} // namespace folvane
