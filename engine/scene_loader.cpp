/*
 * Turns JSON text into live objects in two passes: the first walks the parsed value, creates
 * objects and sets fields, and the second links the references the fields asked for. Text is
 * depth-checked, then parsed, and the object reader recurses through children, prefab files and
 * generator results, passing along a scope that says where relative paths start. Objects and
 * behaviours are built straight into a target scene that is not live, so the links and load
 * notifications run before anything in it does. Errors from fields, files and generators are
 * rethrown as one error type carrying the place, and a failed read clears the pending links before
 * it leaves.
 */
#include "engine/scene_loader.h"

#include <unistd.h>

#include <deque>

#include "engine/file_read.h"
#include "engine/registry.h"
#include "engine/runtime.h"

namespace engine {

using nlohmann::json;

namespace {

// The table is a function-local static, so it exists by the first registration even when that
// comes from another file's static initialiser. All loaders share it.
std::map<std::string, SceneLoader::Generator>& generators() {
  static std::map<std::string, SceneLoader::Generator> g;
  return g;
}

// Escapes one key for use in a JSON pointer: "Body/Arrow" becomes "Body~1Arrow", so its slash does
// not look like a step down. Going character by character matters: a second replace pass could
// escape the '~' that the first one put in.
std::string escapePointerToken(const std::string& t) {
  std::string out;
  for (char c : t) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

const char* typeName(const json& j) { return j.type_name(); }

}  // namespace

namespace {

std::string lineAndColumn(const std::string& text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// The offset of the first bracket that opens one level too many, or npos. Brackets inside strings
// do not count; a text broken in other ways is left to the parser.
size_t tooDeepAt(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // A backslash hides the character after it, so the quote in "a\"[" does not end the string
      // and the bracket stays uncounted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 64, the 64th open bracket passes and the 65th is returned.
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      // A stray closing bracket can take the count below zero; the parser then rejects the text at
      // that bracket.
      --depth;
    }
  }
  return std::string::npos;
}

}  // namespace

size_t jsonTooDeepAt(const std::string& text) { return tooDeepAt(text); }

json parseJsonText(const std::string& text, const std::string& label) {
  // The depth check has to come before the parse: once a too deep value exists, merely copying it
  // recurses through every level.
  if (size_t at = tooDeepAt(text); at != std::string::npos)
    throw SceneError(label + ": " + lineAndColumn(text, at) + ": invalid JSON: nested deeper than " + std::to_string(kMaxJsonDepth) +
                     " levels");
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    // The library puts its own exception tag in front of the message. Cutting from "parse error"
    // drops the tag; if the wording is not found, the whole message is kept.
    std::string what = e.what();
    auto pos = what.find("parse error");
    throw SceneError(label + ": " + lineAndColumn(text, e.byte) + ": invalid JSON: " + (pos == std::string::npos ? what : what.substr(pos)));
  } catch (const json::exception& e) {
    // Numbers out of range and the like: no position to give.
    throw SceneError(label + ": invalid JSON: " + e.what());
  }
}

// Read failures become SceneError here, so callers of the loader have one error type to catch for
// both unreadable and malformed files.
static std::string readTextFile(const std::string& path, const std::string& label) {
  try {
    return readBoundedFile(path);
  } catch (const FileReadError& e) {
    throw SceneError(label + ": " + e.what());
  }
}

json readJsonFile(const std::string& path, const std::string& label) { return parseJsonText(readTextFile(path, label), label); }

// Registering a kind a second time replaces its earlier generator.
void SceneLoader::registerGenerator(const std::string& kind, Generator fn) { generators()[kind] = std::move(fn); }

// One file being read: its label and the object its relative paths start from.
struct FileScope {
  std::string label;
  Object* root = nullptr;  // null: the scene root
};

// The state of one loader. It is a FieldContext itself, but its own defer drops the call and its
// resolve throws: field codecs are handed a Ctx instead, which knows the scope and place of the
// value.
struct SceneLoader::Impl : FieldContext {
  Runtime& rt;
  Scene* scene = nullptr;
  // How many readObject calls are open at the moment.
  int depth = 0;
  // Parsed prefab files by path relative to the asset folder, kept for the loader's life, so a
  // file edited after its first use is not read again. A map keeps its entries in place, which
  // lets a prefab being read stay valid while nested prefabs add theirs.
  std::map<std::string, json> prefabCache;

  // A reference to link once every object exists. `owner` and `field` say which field it fills:
  // setting that field again drops the earlier links, whose targets the new value replaced.
  struct Deferred {
    std::function<void()> fn;
    std::string where;
    const Behaviour* owner = nullptr;
    const FieldInfo* field = nullptr;
  };
  std::vector<Deferred> deferred;
  // Behaviours made from the files being read, told once everything is linked.
  std::vector<Behaviour*> loaded;

  // The context codecs see: which file and place the value was written at.
  struct Ctx : FieldContext {
    Impl* impl;
    FileScope scope;
    std::string where;
    const Behaviour* owner = nullptr;
    const FieldInfo* field = nullptr;
    // Stores the place along with the link, because a link that fails does so long after its field
    // was read and the error must still name that field.
    void defer(std::function<void()> fn) override { impl->deferred.push_back({std::move(fn), where, owner, field}); }
    Object& resolve(const std::string& path) override { return impl->resolve(scope, path); }
    Runtime& runtime() override { return impl->rt; }
  };
  // A deque, because adding at its end leaves references to earlier elements valid: a deferred
  // link may still use the context its codec was given. Cleared only after the links have run or
  // been dropped.
  std::deque<Ctx> contexts;

  explicit Impl(Runtime& r) : rt(r) {}
  void defer(std::function<void()>) override {}
  Object& resolve(const std::string&) override { throw FieldError("no scope"); }
  Runtime& runtime() override { return rt; }

  [[noreturn]] static void fail(const std::string& where, const std::string& cause) { throw SceneError(where + ": " + cause); }

  // A leading '/' searches from the scene root, whatever the scope. Other paths start at the
  // scope's root object, or at the scene root when the scope has none. In that last case an empty
  // path names no object, so it fails like a path that leads nowhere.
  Object& resolve(const FileScope& scope, const std::string& path) {
    Object* o = nullptr;
    if (!path.empty() && path.front() == '/')
      o = scene->find(path);
    else if (scope.root)
      o = scope.root->find(path);
    else
      o = path.empty() ? nullptr : scene->find(path);
    if (!o) throw FieldError("no object at path '" + path + "'");
    return *o;
  }

  const json& prefab(const std::string& name, const std::string& where) {
    std::string rel = name;
    // A bare name is shorthand: "car" becomes "prefabs/car.json". A name containing a slash or
    // ".json" is taken as a path relative to the asset folder.
    if (rel.find('/') == std::string::npos && rel.find(".json") == std::string::npos) rel = "prefabs/" + rel + ".json";
    auto it = prefabCache.find(rel);
    if (it != prefabCache.end()) return it->second;
    std::string path = rt.assetPath(rel);
    if (access(path.c_str(), F_OK) != 0) fail(where, "prefab '" + name + "' not found (" + rel + ")");
    json j = readJsonFile(path, rel);
    return prefabCache.emplace(rel, std::move(j)).first->second;
  }

  // Extends a place by one object key, escaped; index does the same for an array position.
  // Together they build places such as "/objects/0/components/1/speed".
  static std::string key(const std::string& base, const std::string& k) { return base + "/" + escapePointerToken(k); }
  static std::string index(const std::string& base, size_t i) { return base + "/" + std::to_string(i); }

  void expectObject(const json& j, const std::string& where, const std::string& what) {
    if (!j.is_object()) fail(where, "expected " + what + " (a JSON object), found " + typeName(j));
  }

  // Object properties shared by plain objects, prefab roots and overrides.
  bool applyProperty(Object& o, const std::string& k, const json& v, const std::string& where) {
    try {
      if (k == "name") {
        detail::expect(v.is_string(), "a string");
        o.setName(v.get<std::string>());
      } else if (k == "tag") {
        detail::expect(v.is_string(), "a string");
        o.setTag(v.get<std::string>());
      } else if (k == "layer") {
        // The integer test comes first, so get is not reached for a string or a fraction, where it
        // would throw or round.
        detail::expect(v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < 32, "an integer layer 0..31");
        o.setLayer(v.get<int>());
      } else if (k == "active") {
        detail::expect(v.is_boolean(), "true or false");
        o.setActive(v.get<bool>());
      } else if (k == "position") {
        o.transform().setLocalPosition(detail::vec<3>(v));
      } else if (k == "rotation") {
        o.transform().setLocalRotation(fromEulerDegrees(detail::vec<3>(v)));
      } else if (k == "scale") {
        o.transform().setLocalScale(detail::vec<3>(v));
      } else {
        // Not an error: false tells the caller to try the key as something else, and the caller
        // reports it if nothing matches.
        return false;
      }
    } catch (const FieldError& e) {
      fail(where, e.what());
    }
    return true;
  }

  // Sets the fields of b from a JSON object. A component entry also holds its own "type", which
  // skipTypeKeys passes over; in an override the type is the key above, so a "type" there is
  // looked up as a field like any other.
  void readFields(Behaviour& b, const TypeInfo& type, const json& fields, const std::string& where, const FileScope& scope,
                  bool skipTypeKeys) {
    // The JSON library keeps object keys sorted, so fields are set in key order and not in the
    // order written in the file.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      const std::string& k = it.key();
      std::string at = key(where, k);
      if (skipTypeKeys && k == "type") continue;
      if (k == "enabled") {
        if (!it->is_boolean()) fail(at, "expected true or false");
        b.setEnabled(it->get<bool>());
        continue;
      }
      const FieldInfo* f = type.field(k);
      if (!f) fail(at, "unknown field '" + k + "' of " + type.name);
      // Must run before the new value is read, or it would drop the new link too. If a prefab
      // points a field at "A" and the scene overrides it with "B", only the link to "B" is left.
      std::erase_if(deferred, [&](const Deferred& d) { return d.owner == &b && d.field == f; });
      Ctx& ctx = contexts.emplace_back();
      ctx.impl = this;
      ctx.scope = scope;
      ctx.where = at;
      ctx.owner = &b;
      ctx.field = f;
      try {
        f->read(b, *it, ctx);
      } catch (const FieldError& e) {
        fail(at, e.what());
      } catch (const json::exception& e) {
        // Type mismatches that a codec leaves to the JSON library arrive as its own exceptions and
        // get the same place added.
        fail(at, e.what());
      }
    }
  }

  void addComponents(Object& o, const json& list, const std::string& where, const FileScope& scope) {
    if (!list.is_array()) fail(where, "expected an array of components");
    for (size_t i = 0; i < list.size(); ++i) {
      const json& c = list[i];
      std::string at = index(where, i);
      expectObject(c, at, "a component");
      auto t = c.find("type");
      if (t == c.end() || !t->is_string()) fail(at, "component without a \"type\" string");
      const TypeInfo* type = TypeRegistry::instance().find(t->get<std::string>());
      if (!type) fail(key(at, "type"), "unknown behaviour type '" + t->get<std::string>() + "'");
      Behaviour* b = nullptr;
      try {
        b = &type->addTo(o);
      } catch (const std::exception& e) {
        fail(key(at, "type"), e.what());
      }
      // Fields are read right after the behaviour is added, when later siblings and children may
      // not exist yet. That is why references are deferred and not resolved here.
      readFields(*b, *type, c, at, scope, true);
      loaded.push_back(b);
    }
  }

  void addChildren(Object& o, const json& list, const std::string& where, const FileScope& scope) {
    if (!list.is_array()) fail(where, "expected an array of objects");
    for (size_t i = 0; i < list.size(); ++i) readObject(list[i], index(where, i), &o, scope);
  }

  // Applies the "set" of an entry: each key is a path from root, each value a mix of properties,
  // added components or children, and field values under a behaviour type's name. The scope is
  // that of the file holding the override, so a relative reference written here starts at that
  // file's root and not at the prefab's.
  void applyOverrides(Object& root, const json& set, const std::string& where, const FileScope& scope) {
    expectObject(set, where, "overrides by path");
    for (auto it = set.begin(); it != set.end(); ++it) {
      std::string at = key(where, it.key());
      Object* target = root.find(it.key());
      if (!target) fail(at, "no object at path '" + it.key() + "' in the prefab");
      expectObject(*it, at, "an override");
      for (auto p = it->begin(); p != it->end(); ++p) {
        std::string pat = key(at, p.key());
        if (applyProperty(*target, p.key(), *p, pat)) continue;
        if (p.key() == "components") {
          addComponents(*target, *p, pat, scope);
          continue;
        }
        if (p.key() == "children") {
          addChildren(*target, *p, pat, scope);
          continue;
        }
        const TypeInfo* type = TypeRegistry::instance().find(p.key());
        if (!type) fail(pat, "unknown key '" + p.key() + "' (not a property or a behaviour type)");
        Behaviour* b = nullptr;
        for (auto& cand : target->behaviours()) {
          Behaviour& candidate = *cand;
          // Compares the exact dynamic type, so a behaviour of a derived type does not match its
          // base. When the object has several of the type, the first one is changed.
          if (std::type_index(typeid(candidate)) == type->type) {
            b = &candidate;
            break;
          }
        }
        if (!b) fail(pat, "object '" + target->path() + "' has no " + type->name + " to override");
        expectObject(*p, pat, "field values");
        // The behaviour was put on the loaded list when it was added, so it is not added again; a
        // second entry would call its onLoaded twice.
        readFields(*b, *type, *p, pat, scope, false);
      }
    }
  }

  // ownScope: the object is its own file scope (generated objects), so its relative paths start at
  // its own root wherever the scene places it.
  Object& readObject(const json& j, const std::string& where, Object* parent, const FileScope& scope, bool ownScope = false) {
    expectObject(j, where, "an object");
    // The 65th nested call is refused. Prefab children and generator results come back through
    // this method and count as well, so a prefab that contains itself among its children ends in
    // an error and not in a stack overflow.
    if (++depth > 64) fail(where, "objects nested too deeply (prefab cycle?)");
    struct DepthGuard {
      int& d;
      ~DepthGuard() { --d; }
    } guard{depth};

    if (auto g = j.find("generate"); g != j.end()) {
      if (!g->is_string()) fail(key(where, "generate"), "expected a generator name");
      auto it = generators().find(g->get<std::string>());
      if (it == generators().end()) fail(key(where, "generate"), "unknown generator '" + g->get<std::string>() + "'");
      json produced;
      try {
        // The generator gets the whole entry, and its result takes the entry's place. Other keys
        // beside "generate", such as "position", therefore have an effect only if the generator
        // copies or uses them.
        produced = it->second(j, rt);
      } catch (const SceneError&) {
        // A SceneError already names its place, so it passes unchanged; other exceptions get the
        // place of the entry.
        throw;
      } catch (const std::exception& e) {
        fail(where, e.what());
      }
      return readObject(produced, where, parent, scope, true);
    }

    Object* o = nullptr;
    if (auto p = j.find("prefab"); p != j.end()) {
      if (!p->is_string()) fail(key(where, "prefab"), "expected a prefab name");
      std::string name = p->get<std::string>();
      const json& pj = prefab(name, key(where, "prefab"));
      // The prefab reads in its own scope: its paths start at its own root.
      FileScope inner{name, nullptr};
      o = &readPrefabRoot(pj, name, parent, inner);
    } else {
      // The name stays "Object" unless the entry has a "name" key.
      o = &scene->create("Object", parent);
    }
    FileScope own = scope;
    // The root can be set only now, since the generated object did not exist when the scope was
    // passed in. The caller's scope is a separate copy and keeps its own root.
    if (ownScope) own.root = o;
    // Runs after the prefab's own keys, so the values written where the prefab is used win over
    // those in its file.
    readKeys(*o, j, where, own, true);
    return *o;
  }

  // The keys of an OBJECT entry, once "prefab" has made its object: properties, components,
  // children and, on a prefab instance, the overrides of "set".
  void readKeys(Object& o, const json& j, const std::string& where, const FileScope& scope, bool overrides) {
    // Keys come in sorted order, which puts "children" and "components" before "set": overrides
    // can reach objects and behaviours the same entry adds.
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      std::string at = key(where, k);
      if (k == "prefab" || k == "comment") continue;
      if (applyProperty(o, k, *it, at)) continue;
      if (k == "components")
        addComponents(o, *it, at, scope);
      else if (k == "children")
        addChildren(o, *it, at, scope);
      else if (overrides && k == "set")
        applyOverrides(o, *it, at, scope);
      else
        fail(at, "unknown key '" + k + "'");
    }
  }

  Object& readPrefabRoot(const json& pj, const std::string& label, Object* parent, FileScope& inner) {
    // A prefab file is an OBJECT; its scope root is the object it makes.
    expectObject(pj, label, "a prefab object");
    // Only the root is barred from using a prefab; children of a prefab may be prefab instances,
    // as they go through readObject.
    if (pj.contains("prefab")) fail(label, "a prefab cannot be based on another prefab");
    Object& o = scene->create("Object", parent);
    inner.root = &o;
    // Places in a prefab read "car: /children/0".
    readKeys(o, pj, label + ": ", FileScope{label, &o}, false);
    return o;
  }

  // Reads objects into `target` with `read`, then links their references; on any error the
  // loader is left clean for the next file and the error goes on to the caller.
  void readInto(Scene& target, const std::function<void()>& read) {
    scene = &target;
    try {
      read();
      // Linking is inside the try block, so a reference that leads nowhere is cleaned up after
      // just like a malformed entry.
      link();
    } catch (...) {
      // These lists point into the target scene, which the caller discards on an error. Left in
      // place, they would have the next read touch destroyed behaviours.
      deferred.clear();
      contexts.clear();
      loaded.clear();
      scene = nullptr;
      throw;
    }
    scene = nullptr;
  }

  void link() {
    // Links run in the order their fields were read. Objects from the whole read exist by now, so
    // a reference may point forward in the file or into another prefab instance.
    for (size_t i = 0; i < deferred.size(); ++i) {
      try {
        deferred[i].fn();
      } catch (const FieldError& e) {
        fail(deferred[i].where, e.what());
      }
    }
    deferred.clear();
    contexts.clear();
    std::vector<Behaviour*> made;
    // The list is emptied before the calls, so an onLoaded that reads more objects through this
    // loader fills a new list and does not disturb the loop.
    made.swap(loaded);
    for (Behaviour* b : made) b->onLoaded();
  }
};

SceneLoader::SceneLoader(Runtime& rt) : impl_(std::make_unique<Impl>(rt)) {}
SceneLoader::~SceneLoader() = default;

std::unique_ptr<Scene> SceneLoader::loadScene(const std::string& relativePath, int buildIndex) {
  std::string path = impl_->rt.assetPath(relativePath);
  return loadSceneText(readTextFile(path, relativePath), relativePath, buildIndex);
}

std::unique_ptr<Scene> SceneLoader::loadSceneText(const std::string& text, const std::string& label, int buildIndex) {
  json j = parseJsonText(text, label);
  // The scene is named after its file without folder and last extension: "scenes/level1.json"
  // gives "level1".
  std::string name = label;
  if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  if (auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
  auto scene = std::make_unique<Scene>(impl_->rt, name, buildIndex);
  // If reading throws, the unique_ptr destroys the half-built scene on the way out.
  impl_->readInto(*scene, [&] {
    if (!j.is_object()) throw SceneError(label + ": /: expected a scene (a JSON object with \"objects\")");
    // Other top-level keys are refused, so a misspelt "objects" is reported under the name it was
    // written with.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "objects" && it.key() != "comment") throw SceneError(label + ": /" + it.key() + ": unknown key");
    auto objects = j.find("objects");
    if (objects == j.end() || !objects->is_array()) throw SceneError(label + ": /objects: expected an array of objects");
    FileScope scope{label, nullptr};
    for (size_t i = 0; i < objects->size(); ++i) impl_->readObject((*objects)[i], label + ": /objects/" + std::to_string(i), nullptr, scope);
  });
  return scene;
}

Object& SceneLoader::instantiate(const std::string& prefab, Scene& scene, Object* parent) {
  // Wraps the name in a prefab entry, so a prefab made from code takes the same path as one placed
  // in a scene file.
  return instantiateJson(json{{"prefab", prefab}}, prefab, scene, parent);
}

Object& SceneLoader::instantiateJson(const json& object, const std::string& label, Scene& scene, Object* parent) {
  // Built in a scene that is not live, then moved into place, so nothing runs half-made.
  Scene staging(impl_->rt, "staging", Scene::kStagingIndex);
  Object* made = nullptr;
  impl_->readInto(staging, [&] {
    FileScope scope{label, nullptr};
    made = &impl_->readObject(object, label + ": ", nullptr, scope);
  });
  // Has to happen before staging goes out of scope, which would destroy the object. References are
  // linked and onLoaded has run by this point.
  made->moveTo(scene, parent);
  return *made;
}

}  // namespace engine
