#include "decoration/PdfDecorationAppender.h"

#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

#include "content/PdfContentFormat.h"
#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"
#include "fz/FzBuffer.h"
#include "fz/FzContentLexer.h"

namespace folvane {

namespace {

const char kOpen[] = "q\n";

// Properties of a decoration of the type, as the reader takes them (the tag aside).
bool IsDecoration(const FzObject& properties, const std::string& typeName)
{
    if (!properties.IsDict())
        return false;
    const FzObject type = properties.DictGet("Type");
    const FzObject subtype = properties.DictGet("Subtype");
    return type.IsName() && type.ToName() == "Pagination" && subtype.IsName() && subtype.ToName() == typeName;
}

// Follows the nesting of saves, text objects and marked content; stops at the first thing that
// rules streams beside the content out.
class Scanner : public FzContentLexer::Handler {
public:
    Scanner(const FzLibDoc& lib, const FzObject& resources, const std::string& typeName)
        : m_lib(lib), m_resources(resources), m_typeName(typeName)
    {
    }

    FzContentLexer::Result Operator(const char* keyword, const FzContentLexer::Operands& operands) override
    {
        if (keyword[0] == 'q' && !keyword[1]) {
            if (++m_saves > PdfDecorationAppender::kMaxSaveDepth)
                return Refuse();
        } else if (keyword[0] == 'Q' && !keyword[1]) {
            if (m_saves == 0)
                return Refuse();
            --m_saves;
        } else if (std::strcmp(keyword, "BT") == 0) {
            if (m_inText)
                return Refuse();
            m_inText = true;
        } else if (std::strcmp(keyword, "ET") == 0) {
            if (!m_inText)
                return Refuse();
            m_inText = false;
        } else if (std::strcmp(keyword, "BMC") == 0) {
            ++m_marks;
        } else if (std::strcmp(keyword, "BDC") == 0) {
            ++m_marks;
            if (!m_typeName.empty() && IsDecorationMark(operands))
                return Refuse();
        } else if (std::strcmp(keyword, "EMC") == 0) {
            if (m_marks == 0)
                return Refuse();
            --m_marks;
        }
        return FzContentLexer::Result::Done;
    }

    // Written anew, the content loses what does not parse; kept, it keeps it: the long way.
    void SyntaxError() override { m_refused = true; }

    bool Refused() const { return m_refused; }
    bool EndsClean() const
    {
        return !m_refused && !m_inText && m_marks == 0 && m_saves <= PdfDecorationAppender::kMaxSaveDepth;
    }
    int OpenSaves() const { return static_cast<int>(m_saves); }

private:
    FzContentLexer::Result Refuse()
    {
        m_refused = true;
        return FzContentLexer::Result::Stop;
    }

    // Properties inline, or named in the page's /Properties: what the reader takes for the mark.
    bool IsDecorationMark(const FzContentLexer::Operands& operands) const
    {
        if (!operands.object)
            return false;
        const FzObject properties(m_lib, operands.object, true);
        if (properties.IsName()) {
            const FzObject named = m_resources.IsDict() ? m_resources.DictGet("Properties") : FzObject();
            return named.IsDict() && IsDecoration(named.DictGet(properties.ToName().c_str()), m_typeName);
        }
        return IsDecoration(properties, m_typeName);
    }

    FzLibDoc m_lib;
    FzObject m_resources;
    std::string m_typeName;
    bool m_refused = false;
    bool m_inText = false;
    long long m_saves = 0;
    long long m_marks = 0;
};

// The objects [from, to) of the holder as content text; false when a modified form inside them
// could not store its own content or the text could not be made.
bool WriteRange(PdfPageObjectHolder* page, int from, int to, std::string& text)
{
    const int count = page->GetObjectCount();
    // The others leave the list while it is written, and come back at their places.
    std::vector<int> others;
    for (int i = 0; i < count; ++i) {
        if (i < from || i >= to)
            others.push_back(i);
    }
    std::vector<PdfPageObject*> taken = page->RemoveObjectsAt(others);
    std::ostringstream out;
    PdfContentFormat::PrepareStream(out);
    out << '\n';
    const bool nested = page->WriteObjects(out);
    out << '\n';
    std::vector<std::pair<int, PdfPageObject*>> back;
    for (size_t i = 0; i < taken.size() && i < others.size(); ++i)
        back.emplace_back(others[i], taken[i]);
    page->InsertObjectsAt(back);
    if (!nested || !out)
        return false;
    text = out.str();
    return true;
}

FzObject NewContentStream(const FzLibDoc& lib, const std::string& text)
{
    const FzObject stream = FzObject::AddObject(lib, FzObject::NewDict(lib, 2));
    if (stream.IsEmpty())
        return FzObject();
    if (!stream.WriteFlateStream(FzBuffer(lib, text.data(), text.size()))) {
        FzObject::DeleteObject(lib, stream.GetObjectNumber());
        return FzObject();
    }
    return stream;
}

// The shared "q" stream the number names, or a new one (the number then set); empty when none
// can be made. A number freed or taken by another object since is not trusted.
FzObject OpenStream(const FzLibDoc& lib, int& number)
{
    if (number > 0) {
        const FzObject known = FzObject::NewIndirect(lib, number, 0);
        const FzObject filter = known.DictGet("Filter");
        if (known.IsStream() && !filter.IsName() && !filter.IsArray()) {
            const FzBuffer bytes = known.ReadRawStream();
            if (bytes.GetLength() == sizeof kOpen - 1 && std::memcmp(bytes.GetData(), kOpen, sizeof kOpen - 1) == 0)
                return known;
        }
        number = 0;
    }
    const FzObject stream = FzObject::AddObject(lib, FzObject::NewDict(lib, 1));
    if (stream.IsEmpty())
        return FzObject();
    stream.SetStreamBuffer(FzBuffer(lib, kOpen, sizeof kOpen - 1));
    if (!stream.IsStream()) {
        FzObject::DeleteObject(lib, stream.GetObjectNumber());
        return FzObject();
    }
    number = stream.GetObjectNumber();
    return stream;
}

} // namespace

PdfDecorationAppender PdfDecorationAppender::Scan(const FzObject& contents, const FzObject& resources,
                                                  const std::string& replacedType)
{
    PdfDecorationAppender appender;
    if (contents.IsEmpty() || contents.IsNull()) {
        appender.m_canAppend = true;
        return appender;
    }
    // Only what a reader takes for content: a stream, or streams in an array.
    if (contents.IsArray()) {
        for (int i = 0, n = contents.ArrayLength(); i < n; ++i) {
            if (!contents.ArrayGet(i).IsStream())
                return appender;
        }
    } else if (!contents.IsStream()) {
        return appender;
    }
    Scanner scanner(contents.GetDocument(), resources, replacedType);
    int64_t budget = kMaxScanBytes;
    if (!FzContentLexer::Run(contents, resources, scanner, &budget) || !scanner.EndsClean())
        return appender;
    appender.m_canAppend = true;
    appender.m_hasContent = true;
    appender.m_openSaves = scanner.OpenSaves();
    return appender;
}

bool PdfDecorationAppender::Append(PdfPageObjectHolder* page, int behind) const
{
    if (!page || !m_canAppend)
        return false;
    int unshared = 0;
    int& openNumber = m_openNumber ? *m_openNumber : unshared;
    const int count = page->GetObjectCount();
    behind = behind < 0 ? 0 : (behind > count ? count : behind);
    std::string under;
    std::string over;
    if (behind > 0 && !WriteRange(page, 0, behind, under))
        return false;
    if (behind < count && !WriteRange(page, behind, count, over))
        return false;
    const FzLibDoc lib = page->GetLibDoc();
    const FzObject pageDict = page->GetDictionary();
    const FzObject contents = page->GetContents();
    // Whatever state the page's content leaves, the objects on top start from the page's own.
    const bool wrap = m_hasContent && !over.empty();
    if (wrap) {
        std::string restores;
        for (int i = 0; i <= m_openSaves; ++i)
            restores += "Q\n";
        over = "\n" + restores + over;
    }
    // What this call made goes again on a failure, a new shared "q" stream too.
    std::vector<FzObject> made;
    auto undo = [&]() {
        for (const FzObject& stream : made) {
            if (stream.GetObjectNumber() == openNumber)
                openNumber = 0;
            FzObject::DeleteObject(lib, stream.GetObjectNumber());
        }
        return false;
    };
    const FzObject array = FzObject::NewArray(lib, 4);
    if (array.IsEmpty() || pageDict.IsEmpty())
        return false;
    int expected = 0;
    if (!under.empty()) {
        const FzObject stream = NewContentStream(lib, under);
        if (stream.IsEmpty())
            return undo();
        made.push_back(stream);
        array.ArrayPush(stream);
        ++expected;
    }
    if (wrap) {
        const int known = openNumber;
        const FzObject open = OpenStream(lib, openNumber);
        if (open.IsEmpty())
            return undo();
        if (openNumber != known)
            made.push_back(open);
        array.ArrayPush(open);
        ++expected;
    }
    if (contents.IsArray()) {
        for (int i = 0, n = contents.ArrayLength(); i < n; ++i) {
            array.ArrayPush(contents.ArrayGet(i));
            ++expected;
        }
    } else if (contents.IsStream()) {
        array.ArrayPush(contents);
        ++expected;
    }
    if (!over.empty()) {
        const FzObject stream = NewContentStream(lib, over);
        if (stream.IsEmpty())
            return undo();
        made.push_back(stream);
        array.ArrayPush(stream);
        ++expected;
    }
    if (array.ArrayLength() != expected)
        return undo();
    pageDict.DictPut("Contents", array);
    if (pageDict.DictGet("Contents").GetObject() != array.GetObject())
        return undo();
    return true;
}

} // namespace folvane
