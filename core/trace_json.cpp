/*
 * Converts trace values to JSON and back, recursing through nested lists and objects. The four
 * overloads at the end are what the templated constructors of core/trace.hpp find by
 * argument-dependent lookup; they share two templates, since the library's ordered and plain JSON
 * are separate types with one interface.
 */
#include "core/trace_json.hpp"

#include <stdexcept>

namespace al {
namespace {

template <class Json>
TraceValue valueOf(const Json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return nullptr;
        case nlohmann::json::value_t::boolean:
            return j.template get<bool>();
        case nlohmann::json::value_t::number_integer:
            return j.template get<std::int64_t>();
        case nlohmann::json::value_t::number_unsigned:
            // Kept apart from signed integers so that values above the int64 maximum survive.
            return j.template get<std::uint64_t>();
        case nlohmann::json::value_t::number_float:
            return j.template get<double>();
        case nlohmann::json::value_t::string:
            return j.template get<std::string>();
        case nlohmann::json::value_t::array: {
            std::vector<TraceValue> items;
            for (const Json& item : j) items.push_back(valueOf(item));
            return items;
        }
        case nlohmann::json::value_t::object: {
            std::vector<TraceField> fields;
            for (const auto& [key, item] : j.items()) fields.push_back({key, valueOf(item)});
            return TraceValue::object(std::move(fields));
        }
        // Reached by the library's binary and discarded kinds, which have no trace counterpart.
        default:
            throw std::invalid_argument("a trace value cannot be " + std::string(j.type_name()));
    }
}

template <class Json>
TraceFields fieldsOf(const Json& j) {
    // items() also walks arrays, giving indices as keys, so without this check [5] would become a
    // field named "0".
    if (!j.is_object())
        throw std::invalid_argument("trace fields must be a JSON object, not " +
                                    std::string(j.type_name()));
    TraceFields fields;
    // Plain json iterates in sorted key order, ordered_json in insertion order.
    for (const auto& [key, item] : j.items()) fields.add(key, valueOf(item));
    return fields;
}

}  // namespace

nlohmann::ordered_json toJson(const TraceValue& v) {
    using Kind = TraceValue::Kind;
    switch (v.kind()) {
        case Kind::Null:
            return nullptr;
        case Kind::Boolean:
            return v.boolean();
        case Kind::Integer:
            return v.integer();
        case Kind::Unsigned:
            return v.unsignedInteger();
        case Kind::Number:
            return v.number();
        case Kind::Text:
            return v.text();
        case Kind::List: {
            // Starts as an explicit array so that an empty list gives [] and not null; the object
            // below does likewise.
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const TraceValue& item : v.items()) list.push_back(toJson(item));
            return list;
        }
        case Kind::Object: {
            nlohmann::ordered_json object = nlohmann::ordered_json::object();
            // Keys and items run in parallel. A repeated key keeps its first place but takes the
            // last value: a=1, b=2, a=3 gives {"a":3,"b":2}.
            for (std::size_t i = 0; i < v.keys().size(); ++i)
                object[v.keys()[i]] = toJson(v.items()[i]);
            return object;
        }
    }
    return nullptr;
}

TraceValue traceValueOf(const nlohmann::ordered_json& json, TraceTag) {
    return valueOf(json);
}
TraceValue traceValueOf(const nlohmann::json& json, TraceTag) {
    return valueOf(json);
}
TraceFields traceFieldsOf(const nlohmann::ordered_json& json, TraceTag) {
    return fieldsOf(json);
}
TraceFields traceFieldsOf(const nlohmann::json& json, TraceTag) {
    return fieldsOf(json);
}

}  // namespace al
