#pragma once

namespace folvane {

class PdfCompositeUndoRedoCmd;
class PdfPageDocument;
class PdfUndoRedoCmd;

// Base of the editors that change page content in several steps and record them as one undo
// step. An editor is made for one operation and holds nothing between calls.
class PdfEditor {
public:
    explicit PdfEditor(PdfPageDocument* document) : m_document(document) {}
    virtual ~PdfEditor();
    PdfEditor(const PdfEditor&) = delete;
    PdfEditor& operator=(const PdfEditor&) = delete;

    PdfPageDocument* GetDocument() const { return m_document; }
    // A new empty composite, the caller's.
    PdfCompositeUndoRedoCmd* CreateComposite() const;
    // Takes the command and pushes it on the document's history (deleted without one).
    void PushCommand(PdfUndoRedoCmd* command) const;

private:
    PdfPageDocument* m_document = nullptr;
};

} // namespace folvane
