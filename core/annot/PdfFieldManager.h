#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "annot/PdfFieldInfo.h"
#include "fz/IFzSignDataCB.h"
#include "annot/PdfPageField.h"

namespace folvane {

class FzObject;
class FzSignature;
class PdfAnnot;
class PdfAnnotDocument;
class PdfField;

// The document's registry of terminal fields, one per widget, keyed by the widget's object
// number, and the signing state of its signature fields.
class PdfFieldManager : public internal::IFzSignDataCB {
public:
    explicit PdfFieldManager(PdfAnnotDocument* document);
    PdfFieldManager(const PdfFieldManager&) = delete;
    PdfFieldManager& operator=(const PdfFieldManager&) = delete;
    ~PdfFieldManager() override;

    PdfAnnotDocument* GetDocument() const { return m_document; }
    // Rebuilds the widget map from AcroForm Fields. Each node is read once, so that loops and
    // shared branches of a broken tree end; the depth is bounded.
    void LoadFields();
    PdfField* FindField(int widgetNumber) const;
    // The registered field of a widget annotation, registered now (nothing written) when the
    // form's tree does not reach it; null for a direct or non-dictionary object.
    PdfField* FindOrRegisterWidget(const FzObject& widget);
    // Ascending widget number.
    std::vector<PdfField*> GetWidgetsOfField(int fieldNumber) const;
    std::vector<PdfField*> GetAllFields() const;
    // The signing state of a signature field, read once and kept; a default record when the
    // number names no signature field.
    PdfFieldInfo GetSignatureInfo(int fieldNumber);

    // Makes the widget of the record (its widget id) a field of the record's kind: FT, T and
    // Ff with the record's flags, listed in the form (AcroForm and Fields made when missing;
    // under its Parent's Kids when it has one), each list entry added only when not there
    // yet. A widget registered already is given back untouched; null for a kind outside 1-7.
    PdfField* AddField(const PdfPageField::Data& data, const FzObject& widget);
    // Gives a widget made for a new field of the kind DA (Helvetica, or ZapfDingbats for a
    // check box or radio button, auto size, black), the form's DR with that font (added only
    // when DR has no font of that name), a black border (MK BC) and, for a check box or radio
    // button, the Off state. Signature fields get nothing here.
    void PrepareNewWidget(PdfField& field, int32_t kind);
    // Forgets the widget's field and its signing state and takes the widget out of the form
    // tree, with each parent left without kids; the dictionaries stay for a put-back.
    void RemoveField(int widgetNumber);
    // The widget leaves the form's tree whether or not it is registered (a removed page's).
    void RemoveWidget(const FzObject& widget);
    // Names the record's field: its name, or the kind's default name when empty, made unique
    // among the other fields (the field and its other widgets do not count) and written as T.
    // The name goes back into the record. 0 for an unregistered widget, or an empty name of a
    // kind outside 1-7.
    int SetFieldName(PdfPageField::Data& data);
    // The first of base, base1, base2, ... (from base + n when n > 0) that no registered
    // field's partial name equals, leaving out the widgets of the terminal field skipFieldNumber;
    // stored into base and returned.
    std::string MakeUniqueFieldName(std::string& base, int n, int skipFieldNumber = 0) const;

private:
    void LoadNode(const FzObject& node, int depth, std::unordered_set<int>& visited, int& budget);
    PdfFieldInfo ReadSignatureInfo(const PdfField& field) const;

    PdfAnnotDocument* m_document = nullptr;
    std::map<int32_t, PdfField*> m_widgets;
    std::map<int32_t, PdfFieldInfo> m_signatures;
    std::unique_ptr<FzSignature> m_signature;

public:
    // GetSignatureInfo of every signature field, by ascending field object number.
    std::vector<PdfFieldInfo> GetSignatureInfoList();

    // The largest signature a sign function may announce; a larger size is refused.
    static constexpr int kMaxSignatureSize = 1 << 20;

    // Prepares the signature field info.fieldObjectNumber for signing: its value dictionary
    // with room for the size the document's signer announces, its lock dictionary, SigFlags,
    // and the widgets (a zero Rect when not visible); the signature is completed by the next
    // save to a file. With a certificate nothing is signed (no certificate signer exists): 0.
    // 0, with the document unchanged, when the signer announces no size (or one above
    // kMaxSignatureSize), the number names no signature field, or a widget is not on a page.
    int SignSignature(const PdfFieldInfo& info, const void* certificate, const void* password);
    // The library's request for signature bytes, passed to the document's signer.
    int SignData(const unsigned char* data, uint32_t length, unsigned char* output,
                 uintptr_t reserved1, uintptr_t reserved2) override;
    // Writes a new value dictionary with size zero bytes of Contents as the node's V (the old
    // value object is replaced, not deleted). info.name becomes the common name when empty.
    void WriteSignatureDictionary(const FzObject& node, int size, PdfFieldInfo& info);
    void WriteLockDictionary(const FzObject& node);
    // Removes the field's signature value and its widgets' normal appearances and resets its
    // signing state. 1 when the number names a signature field.
    int ClearSignature(int fieldNumber);
    // 1 when no signature field holds a signature afterwards; 0 when one could not be cleared.
    int ClearAllSignatures();
    // True while a registered signature field holds a signature value in the file.
    bool IsAnyFieldSigned() const;
    // 1 only when the digest of a signed field checks out (never without a verifier); records
    // the result and whether bytes follow the signed ranges in the field's signing state.
    int CheckSignature(int fieldNumber);
    // The certificate signer's identity; 0 with the record untouched when there is none.
    int GetSignerInfo(const void* certificate, const void* password, PdfFieldInfo& info);

    // True while the field waits for the next save to complete its signature.
    bool IsSignatureQueued(int fieldNumber) const;
    // True when the field was signed through this document since it was opened (and not
    // cleared since): only then is its signer's identity the engine's own to draw.
    bool IsSignedHere(int fieldNumber) const { return m_signedHere.count(fieldNumber) != 0; }

private:
    class FieldSignData;

    // Takes away one field's signature value and widget appearances and resets its state.
    void ClearField(PdfField& field, int fieldNumber);
    // True while some registered signature field is signed, by its signing state when it has
    // one, else by the file.
    bool AnySignatureLeft() const;
    // The callback through which the library asks for this field's signature bytes at save:
    // it reaches the signer the field was signed with, never a later one.
    internal::IFzSignDataCB* FieldCallback(int fieldNumber);

    std::map<int32_t, std::unique_ptr<FieldSignData>> m_fieldCallbacks;
    std::set<int32_t> m_signedHere;
};

} // namespace folvane
