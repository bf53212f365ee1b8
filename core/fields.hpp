// Behaviour fields that scene data may set ("fields": {"BannerId": "..."}). A behaviour lists
// its fields once in `fields(FieldVisitor&)`; the scene loader visits them to check types,
// reject unknown names and fill the values.
#pragma once

#include <string>
#include <string_view>

namespace al {

class FieldVisitor {
   public:
    virtual ~FieldVisitor() = default;
    virtual void field(std::string_view name, int& value) = 0;
    virtual void field(std::string_view name, float& value) = 0;
    virtual void field(std::string_view name, bool& value) = 0;
    virtual void field(std::string_view name, std::string& value) = 0;
};

}  // namespace al
