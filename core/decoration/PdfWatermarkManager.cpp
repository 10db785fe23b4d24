/*
 * Builds text and image watermarks and places them on a page, once or as a grid of tiles. Adding
 * and updating wrap BuildForm in a callback for the base class; BuildForm draws into the form it
 * is given, and InsertWatermarkObjects places that form at each matrix from
 * ComputePlacementMatrices. The tiles of a page share one form XObject, so the drawing has to be
 * written to its stream before further tiles are made from it. Deleting, restoring and reading
 * settings go through the base class under the watermark type name.
 */
#include "decoration/PdfWatermarkManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"
#include "decoration/LayoutDecorationText.h"
#include "decoration/PdfDecorationPlacement.h"
#include "decoration/PdfWatermarkSettings.h"
#include "fz/FzImage.h"

namespace folvane {

namespace {

// The object number is the low 32 bits of an id and the generation the high ones, so ids compared
// through this match whatever their generation.
int NumberOf(uint64_t id)
{
    return static_cast<int>(id & 0xFFFFFFFFu);
}

// Rows 32 and columns 20 points apart.
constexpr double kRowGap = 32.0;
constexpr double kColumnGap = 20.0;

// Whether a tile centred at `position` with half extent `half` can touch 0..limit.
bool Touches(double position, double half, double limit)
{
    // Both edges are inclusive: a tile centred at -5 with half extent 5 just reaches 0 and counts.
    return position + half >= 0.0 && position - half <= limit;
}

// The indices 0..count-1 of the positions first + i * step whose tiles can touch 0..limit,
// found without walking the others: [lo, hi], empty when lo > hi.
void TouchingRange(double first, double step, double half, double limit, int64_t count, int64_t& lo, int64_t& hi)
{
    lo = 0;
    hi = count - 1;
    // A range with hi = -1 is the empty answer; a caller's loop from lo to hi then does not run.
    if (count <= 0 || !std::isfinite(first) || !std::isfinite(step)) {
        hi = -1;
        return;
    }
    // With no step the tiles all lie on one spot, so index 0 stands for them all; this also keeps
    // the division below from dividing by zero.
    if (step == 0.0) {
        if (!Touches(first, half, limit))
            hi = -1;
        else
            hi = 0;
        return;
    }
    // Solves -half <= first + i * step <= limit + half for i. With first 50, step 100, half 20 and
    // limit 300 the bounds are -0.7 and 2.7, which give the indices 0 to 3.
    double a = (-half - first) / step;
    double b = (limit + half - first) / step;
    // A negative step, used for rows counted from the far edge, swaps the two bounds.
    if (a > b)
        std::swap(a, b);
    // Rounding outwards keeps a tile on the border from being lost, at the price of an index or so
    // too many; the caller tests each row again. The clamping is done in double, because casting a
    // value too large for int64_t is undefined.
    const double from = std::max(0.0, std::floor(a));
    const double to = std::min(static_cast<double>(count - 1), std::ceil(b));
    if (!(from <= to)) {
        hi = -1;
        return;
    }
    lo = static_cast<int64_t>(from);
    hi = static_cast<int64_t>(to);
}

// Column centres of a tiled watermark, in the order the tiles are made.
std::vector<double> ColumnPositions(const PdfSettingsAlignment& alignment, double W, double w, double dx)
{
    // Distance between column centres. A page 600 wide with tiles of 100 has d = 120 and so 5
    // columns.
    const double d = w + kColumnGap;
    double count = std::floor(W / d);
    // Written as a negation so that NaN also ends up as one column, like a tile wider than the
    // page.
    if (!(count >= 1.0))
        count = 1.0;
    // Capped before the cast and the reserve, so that a tiny tile cannot ask for an enormous
    // vector.
    const size_t n = static_cast<size_t>(std::min(count, static_cast<double>(PdfWatermarkManager::kMaxTilesPerPage)));
    std::vector<double> columns;
    columns.reserve(n);
    if (alignment.horizAlign == 0 || alignment.horizAlign == 2) {
        // The offset moves the columns inwards from the chosen edge. For the 600 wide page aligned
        // right without offset the centres are 550, 430, 310, 190 and 70.
        const double first = alignment.horizAlign == 0 ? w / 2.0 + dx : W - w / 2.0 - dx;
        const double step = alignment.horizAlign == 0 ? d : -d;
        for (size_t i = 0; i < n; ++i)
            columns.push_back(first + step * static_cast<double>(i));
        return columns;
    }
    // Centred: the minus sign on the offset is the format's own.
    const double m = W / 2.0 - dx;
    // An odd count puts one column in the middle, then those to its left, then those to its right:
    // 300, 180, 60, 420, 540 in the same example.
    if (n % 2 == 1) {
        const size_t k = (n - 1) / 2;
        columns.push_back(m);
        for (size_t i = 1; i <= k; ++i)
            columns.push_back(m - d * static_cast<double>(i));
        for (size_t i = 1; i <= k; ++i)
            columns.push_back(m + d * static_cast<double>(i));
    } else {
        // An even count leaves the middle free. At width 500 there are 4 columns, centred at 190,
        // 70, 310 and 430. The 10.0 on each side is half of kColumnGap, so the inner pair is d
        // apart like the others; change them together.
        const size_t k = n / 2;
        for (size_t i = 0; i < k; ++i)
            columns.push_back(m - 10.0 - w / 2.0 - d * static_cast<double>(i));
        for (size_t i = 0; i < k; ++i)
            columns.push_back(m + 10.0 + w / 2.0 + d * static_cast<double>(i));
    }
    return columns;
}

} // namespace

const char* const PdfWatermarkManager::kTypeName = "Watermark";

PdfWatermarkManager::~PdfWatermarkManager() = default;

bool PdfWatermarkManager::HasWatermark(PdfPageObjectHolder* page) const
{
    if (!page)
        return false;
    for (int i = 0, n = page->GetObjectCount(); i < n; ++i) {
        if (IsCompoundObject(page->GetObject(i), kTypeName, false))
            return true;
    }
    return false;
}

bool PdfWatermarkManager::DeleteWatermark(PdfPageObjectHolder* page, bool backup, bool rewrite)
{
    return DeleteDecorations(page, kTypeName, backup, rewrite);
}

bool PdfWatermarkManager::RestoreBackupWatermark(PdfPageObjectHolder* page)
{
    return RestoreBackup(page);
}

// Unlike DeleteWatermark, leaves the caller no choice: no backup is requested, and the rewrite is.
bool PdfWatermarkManager::DeleteAllWatermarks(PdfPageObjectHolder* page)
{
    return DeleteDecorations(page, kTypeName, false, true, false);
}

bool PdfWatermarkManager::ReadSettingsFromObject(PdfPageObject* object, PdfWatermarkSettingsData& settings) const
{
    if (!ReadKindSettings<PdfWatermarkSettings>(object, kTypeName, settings))
        return false;
    // Settings read back must not name a form, or BuildForm could take its place-only path on the
    // strength of an old id.
    settings.formObjectId = 0;
    return true;
}

bool PdfWatermarkManager::LoadFirstWatermarkSettings(PdfPageObjectHolder* page,
                                                     PdfWatermarkSettingsData& settings) const
{
    return LoadFirstSettings(page, [&](PdfPageObject* object) { return ReadSettingsFromObject(object, settings); });
}

void PdfWatermarkManager::StoreDocSettings(PdfForm* form, const PdfWatermarkSettingsData& settings) const
{
    PdfWatermarkSettings document;
    document.data = settings;
    // The class name is needed: this class's own StoreDocSettings hides the one of the base class.
    PdfCompoundTypeManager::StoreDocSettings(form, document);
}

// With lines at 0 or below there is one matrix, at the placement's single target. Otherwise there
// is a grid row by row, at most kMaxTilesPerPage long, and empty when no tile touches the page.
// The order matters to InsertWatermarkObjects, which gives the first matrix to the original form.
std::vector<PdfMatrix> PdfWatermarkManager::ComputePlacementMatrices(const PdfDecorationGeometry& geometry,
                                                                     const PdfWatermarkSettingsData& settings,
                                                                     const PdfRect& box)
{
    const PdfDecorationPlacement placement(geometry, settings.sourceType == 1, settings.scale,
                                           settings.relativeScale, settings.rotation, settings.alignment, box);
    std::vector<PdfMatrix> matrices;
    if (settings.lines <= 0) {
        matrices.push_back(placement.MatrixAt(placement.SingleTarget()));
        return matrices;
    }
    const double W = geometry.width;
    const double H = geometry.height;
    const double w = placement.Width();
    const double h = placement.Height();
    const double dx = placement.OffsetX();
    const double dy = placement.OffsetY();
    const int64_t rows = settings.lines;
    const double rowStep = h + kRowGap;
    double y0 = 0.0;
    double step = rowStep;
    if (settings.alignment.vertAlign == 0) {
        y0 = h / 2.0 + dy;
    } else if (settings.alignment.vertAlign == 2) {
        // Row 0 sits at the far edge and the rows count back from it, hence the negative step.
        y0 = H - h / 2.0 - dy;
        step = -rowStep;
    } else {
        // Centres the whole block of rows. Three rows of height 100 on a page of 800 take 2 * 32 +
        // 3 * 100 = 364, so without offset the first centre is 218 + 50 = 268 and the others are
        // 400 and 532.
        y0 = (H - (static_cast<double>(rows - 1) * kRowGap + static_cast<double>(rows) * h)) / 2.0 + h / 2.0 - dy;
    }
    // Only rows and columns that can show: the count of rows may be anything a file says.
    int64_t first = 0;
    int64_t last = -1;
    TouchingRange(y0, step, h / 2.0, H, rows, first, last);
    std::vector<double> columns;
    for (double x : ColumnPositions(settings.alignment, W, w, dx)) {
        // Offsets can push columns off the page; dropping them here keeps them from using up the
        // tile limit.
        if (Touches(x, w / 2.0, W))
            columns.push_back(x);
    }
    for (int64_t i = first; i <= last && matrices.size() < kMaxTilesPerPage; ++i) {
        const double y = y0 + step * static_cast<double>(i);
        // TouchingRange may include a row just outside at either end.
        if (!Touches(y, h / 2.0, H))
            continue;
        for (size_t j = 0; j < columns.size() && matrices.size() < kMaxTilesPerPage; ++j)
            matrices.push_back(
                placement.MatrixAt(PdfPoint{static_cast<float>(columns[j]), static_cast<float>(y)}));
    }
    return matrices;
}

// Takes over the form, which is gone for the caller even on failure. False when there is nowhere
// to place it, when its stream cannot be written or when a tile cannot be made or inserted.
bool PdfWatermarkManager::InsertWatermarkObjects(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                                                 std::unique_ptr<PdfForm> form,
                                                 const PdfWatermarkSettingsData& settings)
{
    if (!page || !form)
        return false;
    const std::vector<PdfMatrix> matrices = ComputePlacementMatrices(geometry, settings, form->GetBBox());
    if (matrices.empty())
        return false;
    // The tiles draw the form's stream: it holds the drawing before they are made.
    if (form->IsModified() && form->WriteBack(true) != 1)
        return false;
    // Read after the write-back and before the form is moved into the list; each further tile
    // refers to the XObject by this id.
    const uint64_t xid = form->GetObjectId();
    // Every form first, so that a failure places nothing.
    std::vector<std::unique_ptr<PdfForm>> tiles;
    tiles.reserve(matrices.size());
    // The given form is itself the first tile, so the loop starts at 1 and tiles[i] belongs to
    // matrices[i].
    tiles.push_back(std::move(form));
    for (size_t i = 1; i < matrices.size(); ++i) {
        std::unique_ptr<PdfForm> tile = CreateFormObjectForXObject(page, xid, kTypeName);
        if (!tile)
            return false;
        // Drawn from its stream as it stands: parsing the same content once per tile buys nothing.
        tile->SetContentSkipped(true);
        tiles.push_back(std::move(tile));
    }
    // One graphics state carries the opacity for all the tiles.
    const std::string state = AddOpacityExtGState(page, settings.opacity);
    std::string name;
    for (size_t i = 0; i < tiles.size(); ++i) {
        PdfFormObject* object = InsertCompoundObject(page, std::move(tiles[i]), kTypeName, settings.onTop, name);
        if (!object)
            return false;
        object->SetMatrix(matrices[i]);
        object->SetExtGStateName(state);
        // Comes last, because the bounds depend on the matrix just set.
        object->UpdateBounds(false);
    }
    return true;
}

// The build step behind adding and updating. True with the form still in the caller's pointer
// means there was nothing to show; once the form has been moved out, the result is that of the
// placement.
bool PdfWatermarkManager::BuildForm(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                                    std::unique_ptr<PdfForm>& form, PdfWatermarkSettingsData& settings,
                                    bool placeOnly)
{
    if (!page || !form)
        return false;
    const bool text = settings.sourceType == 0;
    // Placing only needs a form that is the very one the settings name. Its drawing and stored
    // settings are then kept and just the matrices are worked out; in any other case the form is
    // drawn anew, even with placeOnly.
    if (placeOnly && NumberOf(settings.formObjectId) > 0 &&
        NumberOf(form->GetObjectId()) == NumberOf(settings.formObjectId)) {
        if (text && settings.text.empty())
            return true;
        form->SetContentSkipped(true);
        return InsertWatermarkObjects(page, geometry, std::move(form), settings);
    }
    std::unique_ptr<FzImage> image;
    uint64_t replaced = 0;
    if (text) {
        // Tested before the font, so an empty text succeeds without a font name.
        if (settings.text.empty()) {
            // Nothing to show: the form stays empty and nothing is placed.
            form->DeleteAllObjects();
            form->SetModified(true);
            return true;
        }
        if (settings.font.name.empty())
            return false;
    } else if (!ChooseBuildImage(page->GetLibDoc(), settings.imageChanged, settings.image, settings.imageObjectId,
                                 image, &replaced)) {
        // An image watermark without an image is not reported as placed.
        return false;
    }
    // Cleared only once the font name or the image is known to be there, so those failures leave
    // the form's content as it was.
    form->DeleteAllObjects();
    form->SetModified(true);
    PdfRect box;
    if (text) {
        if (!LayoutDecorationText(this, form.get(), box, settings.text, settings.font.name,
                                  PdfColor(settings.red, settings.green, settings.blue), settings.font.size,
                                  settings.font.underline, settings.font.bold, settings.font.italic))
            return false;
    } else {
        // One unit per image pixel: a 640 by 480 image gets a box from 0, 0 to 640, 480. The size
        // on the page comes from the placement's scale.
        box = PdfRect{0.0f, 0.0f, static_cast<float>(image->GetWidth()), static_cast<float>(image->GetHeight())};
        if (!DrawBuildImage(form.get(), *image, replaced, settings.documentImageObjectId, settings.imageObjectId))
            return false;
    }
    // Has to be set before the insertion, which computes the matrices from the form's box. The
    // settings are stored here too, while the form is still in hand.
    form->SetBBox(box);
    StoreDocSettings(form.get(), settings);
    return InsertWatermarkObjects(page, geometry, std::move(form), settings);
}

PdfDecorationKind PdfWatermarkManager::Kind(const PdfDecorationGeometry& geometry,
                                            PdfWatermarkSettingsData& settings, bool placeOnly)
{
    PdfDecorationKind kind;
    kind.typeName = kTypeName;
    // Geometry and settings are captured by reference, so the returned kind must not outlive them;
    // AddWatermark and UpdateWatermark use it within a single call.
    kind.build = [this, &geometry, &settings, placeOnly](PdfPageObjectHolder* page, std::unique_ptr<PdfForm>& form) {
        return BuildForm(page, geometry, form, settings, placeOnly);
    };
    return kind;
}

bool PdfWatermarkManager::AddWatermark(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                                       PdfWatermarkSettingsData& settings, bool replace, bool placeOnly)
{
    return AddDecoration(page, Kind(geometry, settings, placeOnly), settings.formObjectId, replace);
}

bool PdfWatermarkManager::UpdateWatermark(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                                          PdfWatermarkSettingsData& settings)
{
    // Never place-only: an update draws the form again, so changed settings show.
    return UpdateDecoration(page, Kind(geometry, settings, false), settings.formObjectId);
}

// Hands over the form id and both image ids, so that the base class knows which objects belong to
// these settings.
bool PdfWatermarkManager::DeleteWatermarkWithSettings(PdfPageObjectHolder* page, PdfWatermarkSettingsData& settings,
                                                      bool deleteObjects, bool rewrite)
{
    return DeleteWithSettings(page, kTypeName, settings.formObjectId, settings.imageObjectId, settings.documentImageObjectId,
                              deleteObjects, rewrite);
}

} // namespace folvane
