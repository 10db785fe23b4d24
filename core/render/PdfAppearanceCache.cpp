#include "render/PdfAppearanceCache.h"

#include "annot/PdfAnnot.h"
#include "annot/PdfAnnotAppearanceBuilder.h"
#include "annot/PdfCommentImage.h"
#include "content/PdfForm.h"
#include "document/PdfDocument.h"
#include "fz/FzLocalObjects.h"
#include "page/PdfPage.h"
#include "resources/PdfFontCache.h"

namespace folvane {

struct PdfAppearanceCache::Entry {
    uint32_t changeCount = 0;
    // The copy the appearance was built on, and the form parsed from what was built; the form
    // is null when the builder draws nothing for the annotation.
    std::unique_ptr<PdfAnnot> copy;
    std::unique_ptr<PdfForm> form;
};

namespace {

// Fonts made for a display appearance live in the side table: the document's font cache must
// not hand them to a later edit.
void ForgetLocalFonts(PdfPage* page)
{
    PdfPageDocument* document = page ? page->GetDocument() : nullptr;
    if (PdfFontCache* fonts = document ? document->GetFontCache() : nullptr)
        fonts->ForgetLocalEntries();
}

} // namespace

PdfAppearanceCache::PdfAppearanceCache(PdfPage* page) : m_page(page), m_doc(page ? page->GetLibDoc() : FzLibDoc()) {}

PdfAppearanceCache::~PdfAppearanceCache()
{
    m_entries.clear();
    ReleaseStoredFonts();
}

PdfAppearanceCache* PdfAppearanceCache::Of(PdfPage* page)
{
    if (!page)
        return nullptr;
    if (auto* cache = dynamic_cast<PdfAppearanceCache*>(page->GetDrawCache()))
        return cache;
    auto made = std::make_unique<PdfAppearanceCache>(page);
    PdfAppearanceCache* cache = made.get();
    page->SetDrawCache(std::move(made));
    return cache;
}

void PdfAppearanceCache::Clear()
{
    m_entries.clear();
    ReleaseStoredFonts();
}

void PdfAppearanceCache::NoteFontsStored()
{
    if (++m_heldBuilds >= kBuildsPerStoreRelease)
        ReleaseStoredFonts();
}

void PdfAppearanceCache::ReleaseStoredFonts()
{
    if (m_heldBuilds == 0)
        return;
    // The entries' forms hold their fonts themselves; only the store's copies go.
    FzLocalObjects::ReleaseStoredItems(m_doc);
    m_heldBuilds = 0;
}

void PdfAppearanceCache::DropStale()
{
    if (!m_entries.empty() && !FzLocalObjects::IsCurrent(m_witness))
        m_entries.clear();
}

PdfAppearanceCache::Shown PdfAppearanceCache::Find(PdfAnnot& annot, std::unique_ptr<PdfForm>& scratch)
{
    if (!m_page || annot.GetPage() != m_page)
        return {};
    if (annot.GetType() == PdfAnnot::kWidget) {
        FzLocalObjects scope(m_page->GetLibDoc());
        if (!scope.IsOpen())
            return {};
        scratch.reset(annot.GetOrBuildAppearanceForm());
        ForgetLocalFonts(m_page);
        NoteFontsStored();
        return {&annot, scratch.get()};
    }
    DropStale();
    const auto found = m_entries.find(&annot);
    Entry* entry = found != m_entries.end() && found->second->changeCount == annot.GetChangeCount()
                       ? found->second.get()
                       : Build(annot);
    if (!entry || !entry->form)
        return {};
    return {entry->copy.get(), entry->form.get()};
}

PdfAppearanceCache::Entry* PdfAppearanceCache::Build(PdfAnnot& annot)
{
    PdfPageDocument* document = m_page->GetDocument();
    PdfAnnotAppearanceBuilder* builder = document ? document->GetAnnotAppearanceBuilder() : nullptr;
    if (!builder)
        return nullptr;
    FzLocalObjects scope(m_page->GetLibDoc());
    if (!scope.IsOpen())
        return nullptr;
    if (!FzLocalObjects::IsCurrent(m_witness)) {
        m_entries.clear();
        m_witness = scope.NewWitness();
        if (m_witness.IsEmpty())
            return nullptr;
    }
    std::unique_ptr<Entry> entry(new Entry);
    entry->changeCount = annot.GetChangeCount();
    const FzObject dict = FzLocalObjects::DetachedCopy(annot.GetDictionary());
    if (!dict.IsEmpty()) {
        entry->copy.reset(new PdfAnnot(m_page, dict));
        PdfAnnot& copy = *entry->copy;
        copy.SetDisplayCopy(true);
        copy.currentMode = annot.currentMode;
        copy.SetFontName(annot.GetFontName());
        copy.SetFontSize(annot.GetFontSize());
        copy.SetTextColor(annot.GetTextColor());
        // What the labels are written in, but no picture: a picture's XObject would be made for
        // the annotation's own record.
        copy.commentImage.language = annot.commentImage.language;
        copy.commentImage.fontName = annot.commentImage.fontName;
        // A note at a point (a Rect without area) shows its icon hanging from that corner, at
        // the size a note is made with, as other readers draw it.
        const PdfRect rect = copy.GetRect();
        if (copy.GetType() == PdfAnnot::kText && (rect.x0 == rect.x1 || rect.y0 == rect.y1))
            copy.SetRect(PdfRect{rect.x0, rect.y1 - kPointNoteSize, rect.x0 + kPointNoteSize, rect.y1});
        PdfCommentImage image = copy.commentImage;
        if (builder->BuildAppearance(&copy, &image))
            entry->form.reset(copy.LoadAppearanceForm());
    }
    ForgetLocalFonts(m_page);
    if (m_entries.size() >= kMaxEntries)
        m_entries.clear();
    Entry* kept = entry.get();
    m_entries[&annot] = std::move(entry);
    ++m_builds;
    NoteFontsStored();
    return kept;
}

} // namespace folvane
