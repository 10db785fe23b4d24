#pragma once

// A one-page document written by a test and opened from its file, its first page loaded: the
// page (object 3) has the boxes, the content (object 4) and the resources; further objects
// follow from object 5.

#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"

namespace pagetest {

class OnePageDocument {
public:
    OnePageDocument(const std::string& fileName, const std::string& boxes, const std::string& content,
                    const std::string& resources = "<< >>", const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R " + boxes + " /Contents 4 0 R /Resources " + resources + " >>",
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        };
        objects.insert(objects.end(), extra.begin(), extra.end());
        const std::string path = m_dir.File(fileName);
        fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
        m_doc.reset(folvane::PdfDocument::OpenFile(path));
        if (m_doc) {
            m_doc->InitPageList();
            m_page = m_doc->LoadPage(0);
        }
    }

    folvane::PdfDocument* Doc() const { return m_doc.get(); }
    folvane::PdfPage* Page() const { return m_page; }
    std::string File(const std::string& name) const { return m_dir.File(name); }
    bool Save(const std::string& path) const
    {
        folvane::PdfSaveOptions options;
        return m_doc->Save(path, options);
    }

private:
    fzdoctest::TempDir m_dir;
    std::unique_ptr<folvane::PdfDocument> m_doc;
    folvane::PdfPage* m_page = nullptr;
};

} // namespace pagetest
