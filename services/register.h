#pragma once
// Registration of the consent flow's behaviours (services/).
namespace engine {
class TypeRegistry;
}

void registerServicesTypes(engine::TypeRegistry& registry);
