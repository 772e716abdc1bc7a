#pragma once
namespace engine {
class TypeRegistry;
}

/// Registers the analytics handlers (`FirebaseHandler`, `FirebaseEventHandler`).
void registerAnalyticsTypes(engine::TypeRegistry& registry);
