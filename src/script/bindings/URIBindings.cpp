/*
 * Binds engine::URI as a value class. Its scheme and path members are read and written directly,
 * and three constructors cover an empty URI, parsed text, and the two parts given separately.
 */
#include "script/bindings/URIBindings.h"

#include <string>

#include <luabind/luabind.hpp>

#include "engine/URI.h"
#include "script/bindings/Views.h"

namespace lua {

luabind::scope bindURI() {
    using engine::URI;
    // Only getURI, getExtension and isValid are methods; the two parts are plain fields that
    // scripts can change without any reparsing.
    return luabind::class_<URI>("URI")
        .def(luabind::constructor<>())
        .def(luabind::constructor<const std::string&>())
        .def(luabind::constructor<std::string, std::string>())
        .def("getURI", &URI::getURI)
        .def_readwrite("scheme", &URI::m_scheme)
        .def_readwrite("path", &URI::m_path)
        .def("getExtension", &URI::getExtension)
        .def("isValid", &URI::isValid)
        .def("__tostring", &defaultText<URI>)
        .def("__eq", &identityEquals<URI>);
}

} // namespace lua
