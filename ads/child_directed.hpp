// The audience flags of a game for young children, in one place: set on a primary request
// (child-directed treatment, under the age of consent, nothing above content rating "G", no
// personalised ads), and written into the trace of the call that made the request.
#pragma once

#include <nlohmann/json.hpp>

#include "ads/networks/primary_sdk.hpp"

namespace al {

inline void tagForChildren(AdRequest& request) {
    request.tagForChildDirectedTreatment = true;
    request.tagForUnderAgeOfConsent = true;
    request.maxAdContentRating = "G";
    request.nonPersonalizedAds = true;
}

inline void addAudience(nlohmann::ordered_json& fields, const AdRequest& request) {
    fields["childDirected"] = request.tagForChildDirectedTreatment;
    fields["underAgeOfConsent"] = request.tagForUnderAgeOfConsent;
    fields["maxAdContentRating"] = request.maxAdContentRating;
    fields["nonPersonalizedAds"] = request.nonPersonalizedAds;
}

}  // namespace al
