#pragma once

#include <cstdint>
#include <string>

#include "FolvaneRecords.h"

// The document information the facade reads once a document opens: the PDF version and the
// entries of the Info dictionary as UTF-8 text (cut at a first zero byte) and parsed dates.
struct FolvaneDocInformation {
    struct Version {
        int32_t majorVersion = 0;
        int32_t minorVersion = 0;
    };

    Version fileVersion;
    std::string title;        // key 0
    std::string author;       // key 1
    std::string subject;      // key 2
    std::string keywords;     // key 3
    std::string creator;      // key 4
    std::string producer;     // key 5
    FOLVANE_DATE_TIME_s creationDate = {}; // key 6
    FOLVANE_DATE_TIME_s modDate = {};      // key 7
    std::string trapped;      // key 8
    std::string copyright;    // key 9

    // The text of a key 0 to 5, 8 or 9; null for any other key.
    const std::string* Text(int key) const
    {
        switch (key) {
        case 0: return &title;
        case 1: return &author;
        case 2: return &subject;
        case 3: return &keywords;
        case 4: return &creator;
        case 5: return &producer;
        case 8: return &trapped;
        case 9: return &copyright;
        default: return nullptr;
        }
    }
    std::string* Text(int key)
    {
        return const_cast<std::string*>(static_cast<const FolvaneDocInformation*>(this)->Text(key));
    }

    // The date of key 6 or 7; null for any other key.
    const FOLVANE_DATE_TIME_s* Date(int key) const
    {
        return key == 6 ? &creationDate : key == 7 ? &modDate : nullptr;
    }
    FOLVANE_DATE_TIME_s* Date(int key)
    {
        return const_cast<FOLVANE_DATE_TIME_s*>(static_cast<const FolvaneDocInformation*>(this)->Date(key));
    }
};
