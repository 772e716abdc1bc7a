#pragma once
// Registration of the behaviours of services/: the consent flow and the analytics handlers.
namespace engine {
class TypeRegistry;
}

void registerServicesTypes(engine::TypeRegistry& registry);
