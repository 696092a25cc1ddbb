// Kubernetes resources: detection from the first document's root mapping, and the schema URL
// built from kind, API version and cluster version, with full Unicode lower-casing of the kind.
#include "schema/association/kubernetes.hpp"

#include "yaml_parser/loader.hpp"
#include "yaml_parser/utf8.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cwctype>
#include <optional>
#include <string>
#include <utility>

namespace {

using schema::association::detect_kubernetes_resource;
using schema::association::kubernetes_schema_url;
using Resource = std::optional<std::pair<std::string, std::string>>;

Resource detect(std::string_view yaml) {
  auto loaded = yaml_parser::loader::load(yaml);
  EXPECT_TRUE(loaded.has_value()) << yaml;
  if (!loaded) {
    return std::nullopt;
  }
  return detect_kubernetes_resource(*loaded);
}

Resource resource(std::string api_version, std::string kind) {
  return std::pair(std::move(api_version), std::move(kind));
}

struct DetectCase {
  const char* name;
  const char* yaml;
  Resource expected;
};

TEST(DetectKubernetesResource, Table) {
  const DetectCase cases[] = {
      {"deployment", "apiVersion: apps/v1\nkind: Deployment\nmetadata: {name: x}\n",
       resource("apps/v1", "Deployment")},
      {"order and other keys do not matter", "spec: {}\nkind: Pod\nx: 1\napiVersion: v1\n",
       resource("v1", "Pod")},
      {"quotes and tags play no part", "'apiVersion': !!str \"v1\"\n\"kind\": !custom Pod\n",
       resource("v1", "Pod")},
      {"a later entry replaces an earlier one", "kind: A\napiVersion: v1\nkind: B\n",
       resource("v1", "B")},
      {"values are loaded texts", "apiVersion: 1\nkind: ''\n", resource("1", "")},
      {"kind only", "kind: Pod\n", std::nullopt},
      {"apiVersion only", "apiVersion: v1\n", std::nullopt},
      {"kind is a mapping", "apiVersion: v1\nkind: {a: 1}\n", std::nullopt},
      {"a non-scalar kind does not undo a scalar one", "apiVersion: v1\nkind: Pod\nkind: [x]\n",
       resource("v1", "Pod")},
      {"key is not a scalar", "apiVersion: v1\n? [kind]\n: Pod\n", std::nullopt},
      {"key compared exactly", "apiversion: v1\nKind: Pod\n", std::nullopt},
      {"alias value is not a scalar", "a: &k Pod\napiVersion: v1\nkind: *k\n", std::nullopt},
      {"root is a sequence", "- apiVersion: v1\n  kind: Pod\n", std::nullopt},
      {"root is a scalar", "Pod\n", std::nullopt},
      {"empty mapping", "{}\n", std::nullopt},
      {"kind only in the second document", "apiVersion: v1\n---\napiVersion: v1\nkind: Pod\n",
       std::nullopt},
      {"first document decides", "apiVersion: v1\nkind: Pod\n---\nkind: Service\n",
       resource("v1", "Pod")},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detect(c.yaml), c.expected);
  }
}

TEST(DetectKubernetesResource, NoDocuments) {
  EXPECT_EQ(detect_kubernetes_resource({}), std::nullopt);
  EXPECT_EQ(detect("# only a comment\n"), std::nullopt);
}

struct UrlCase {
  const char* api_version;
  const char* kind;
  const char* version;
  const char* expected_tail; // after the base location
};

TEST(KubernetesSchemaUrl, Table) {
  const UrlCase cases[] = {
      {"apps/v1", "Deployment", "master", "master-standalone-strict/deployment-apps-v1.json"},
      {"v1", "Pod", "1.29.0", "v1.29.0-standalone-strict/pod-v1.json"},
      {"v1", "Pod", "v1.29.0", "vv1.29.0-standalone-strict/pod-v1.json"}, // a second "v"
      {"v1", "Pod", "Master", "vMaster-standalone-strict/pod-v1.json"},   // case-sensitive
      {"networking.k8s.io/v1", "Ingress", "master",
       "master-standalone-strict/ingress-networking.k8s.io-v1.json"},
      {"a/b/c", "X", "master", "master-standalone-strict/x-a-b/c.json"}, // first "/" only
      {"/v1", "X", "master", "master-standalone-strict/x--v1.json"},
      {"", "", "", "v-standalone-strict/-.json"},
      {"V1", "HorizontalPodAutoscaler", "master",
       "master-standalone-strict/horizontalpodautoscaler-V1.json"}, // API version as written
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.expected_tail);
    EXPECT_EQ(kubernetes_schema_url(c.api_version, c.kind, c.version),
              "https://raw.githubusercontent.com/yannh/kubernetes-json-schema/master/" +
                  std::string(c.expected_tail));
  }
}

// The kind as it appears in the file name.
std::string lowered(std::string_view kind) {
  const std::string url = kubernetes_schema_url("v", kind, "master");
  const std::string_view prefix =
      "https://raw.githubusercontent.com/yannh/kubernetes-json-schema/master/"
      "master-standalone-strict/";
  EXPECT_EQ(url.substr(0, prefix.size()), prefix);
  EXPECT_EQ(url.substr(url.size() - 7), "-v.json");
  return url.substr(prefix.size(), url.size() - prefix.size() - 7);
}

TEST(KubernetesSchemaUrl, UnicodeLowerCasing) {
  struct {
    const char* kind;
    const char* expected;
  } const cases[] = {
      {"ÄÖÜ", "äöü"},
      {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},  // U+0130 lower-cases to two code points
      {"ΣΑΣ", "σασ"},                           // code point by code point: no final sigma
      {"\xC7\x85", "\xC7\x86"},                 // title case Dž to dž
      {"\xE2\x84\xAA", "k"},                    // KELVIN SIGN
      {"\xE2\x84\xA6", "ω"},                    // OHM SIGN
      {"\xEF\xBC\xA1", "\xEF\xBD\x81"},         // fullwidth A
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"}, // DESERET CAPITAL LONG I
      {"Ꭰ", "ꭰ"},                             // Cherokee lower-cases upward
      {"ß", "ß"},                               // no lower case of its own
      {"\xFFZb\xC3", "\xFFzb\xC3"},             // bytes that are not UTF-8 stay
      {"\xED\xA0\x80X", "\xED\xA0\x80x"},       // an encoded surrogate is not UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(lowered(c.kind), c.expected);
  }
}

// The C library's single-code-point lower case, from its own Unicode data, as an independent
// oracle for every code point but the one whose full lower case is longer (U+0130).
TEST(KubernetesSchemaUrl, AgreesWithTheCLibrary) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    GTEST_SKIP() << "the C.UTF-8 locale is not available";
  }
  auto encode = [](std::uint32_t cp) {
    std::string out;
    yaml_parser::utf8::append(out, static_cast<char32_t>(cp));
    return out;
  };
  // Lower-casing has no context here, so the whole range goes through in one kind; only when
  // it differs are the code points tried one by one to name the culprits.
  std::string all;
  std::string expected;
  for (std::uint32_t cp = 0; cp < 0x110000; ++cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0x130) {
      continue;
    }
    all += encode(cp);
    expected += encode(static_cast<std::uint32_t>(std::towlower(static_cast<wint_t>(cp))));
  }
  const std::string url = kubernetes_schema_url("v", all, "master");
  const std::string_view prefix =
      "https://raw.githubusercontent.com/yannh/kubernetes-json-schema/master/"
      "master-standalone-strict/";
  if (url != std::string(prefix) + expected + "-v.json") {
    int mismatches = 0;
    for (std::uint32_t cp = 0; cp < 0x110000 && mismatches < 10; ++cp) {
      if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0x130) {
        continue;
      }
      const auto lower = static_cast<std::uint32_t>(std::towlower(static_cast<wint_t>(cp)));
      if (lowered(encode(cp)) != encode(lower)) {
        ADD_FAILURE() << "U+" << std::hex << cp << " lower-cased differently";
        ++mismatches;
      }
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

} // namespace
