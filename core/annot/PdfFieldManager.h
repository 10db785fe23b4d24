#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "annot/PdfFieldInfo.h"

namespace folvane {

class FzObject;
class FzSignature;
class PdfDocument;
class PdfField;

// The document's registry of terminal fields, one per widget, keyed by the widget's object
// number, and the signing state of its signature fields.
class PdfFieldManager {
public:
    explicit PdfFieldManager(PdfDocument* document);
    PdfFieldManager(const PdfFieldManager&) = delete;
    PdfFieldManager& operator=(const PdfFieldManager&) = delete;
    virtual ~PdfFieldManager();

    PdfDocument* GetDocument() const { return m_document; }
    // Rebuilds the widget map from AcroForm Fields. Each node is read once, so that loops and
    // shared branches of a broken tree end; the depth is bounded.
    void LoadFields();
    PdfField* FindField(int widgetNumber) const;
    // Ascending widget number.
    std::vector<PdfField*> GetWidgetsOfField(int fieldNumber) const;
    std::vector<PdfField*> GetAllFields() const;
    // The signing state of a signature field, read once and kept; a default record when the
    // number names no signature field.
    PdfFieldInfo GetSignatureInfo(int fieldNumber);

private:
    void LoadNode(const FzObject& node, int depth, std::unordered_set<int>& visited);
    PdfFieldInfo ReadSignatureInfo(const PdfField& field) const;

    PdfDocument* m_document = nullptr;
    std::map<int32_t, PdfField*> m_widgets;
    std::map<int32_t, PdfFieldInfo> m_signatures;
    std::unique_ptr<FzSignature> m_signature;

public:
    // GetSignatureInfo of every signature field, by ascending field object number.
    std::vector<PdfFieldInfo> GetSignatureInfoList();
};

} // namespace folvane
