// The audience flags of a game for young children, in one place: set on a primary request
// (child-directed treatment, under the age of consent, nothing above content rating "G", no
// personalised ads), and written into the trace of the call that made the request.
#pragma once

#include <string>

#include "ads/networks/primary_sdk.hpp"
#include "core/trace.hpp"

namespace al {

inline void tagForChildren(AdRequest& request) {
    request.tagForChildDirectedTreatment = true;
    request.tagForUnderAgeOfConsent = true;
    request.maxAdContentRating = std::string("G");
    request.nonPersonalizedAds = true;
}

inline void addAudience(TraceFields& fields, const AdRequest& request) {
    fields.add("childDirected", request.tagForChildDirectedTreatment);
    fields.add("underAgeOfConsent", request.tagForUnderAgeOfConsent);
    fields.add("maxAdContentRating", request.maxAdContentRating);
    fields.add("nonPersonalizedAds", request.nonPersonalizedAds);
}

}  // namespace al
