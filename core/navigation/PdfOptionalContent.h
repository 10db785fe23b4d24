#pragma once

#include <string>

namespace folvane {

class FzObject;
class PdfDocContext;
class PdfOCDefaultStates;

// The document's optional content (the catalog's OCProperties), read afresh at each question.
// Made on first request by the document, which owns it.
class PdfOptionalContent {
public:
    explicit PdfOptionalContent(PdfDocContext* document) : m_document(document) {}
    PdfOptionalContent(const PdfOptionalContent&) = delete;
    PdfOptionalContent& operator=(const PdfOptionalContent&) = delete;
    ~PdfOptionalContent();

    PdfDocContext* GetDocument() const { return m_document; }
    // True when the catalog's OCProperties entry is a dictionary.
    bool HasOCProperties() const;
    // The catalog's OCProperties; an empty handle when there is none.
    FzObject GetOCProperties() const;

    // True when the dictionary's Intent covers `requested` ("All" covers every intent); a
    // dictionary without Intent has the intent `defaultIntent`.
    static bool MatchesIntent(const FzObject& dict, const std::string& requested, const std::string& defaultIntent);
    // The group's state for the event "View", "Print" or "Export": a group meant for another
    // intent never hides anything; the group's Usage for the event comes before the default
    // configuration. `defaults`, when given, answers for the default configuration in place of
    // a new read of it.
    bool GetGroupState(const FzObject& group, const std::string& event,
                       const PdfOCDefaultStates* defaults = nullptr) const;
    // The group's state in the default configuration: OFF wins over ON and over BaseState; a
    // group the configuration does not govern is ON.
    bool GetConfigurationState(const FzObject& group) const;
    // D when OCProperties lists the group in OCGs; an empty handle otherwise.
    FzObject GetConfiguration(const FzObject& group) const;

private:
    PdfDocContext* m_document = nullptr;
};

} // namespace folvane
