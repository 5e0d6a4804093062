// The documents the editor has open, by URI, as the features read them.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "cli/lsp/text_document.h"

namespace qvx {

class DocumentStore {
 public:
  void Open(const std::string& uri, std::u16string text) {
    documents_.insert_or_assign(uri, TextDocument(std::move(text)));
  }
  void Close(const std::string& uri) { documents_.erase(uri); }
  // The open document, or nullptr.
  TextDocument* Find(const std::string& uri) {
    const auto found = documents_.find(uri);
    return found == documents_.end() ? nullptr : &found->second;
  }
  const TextDocument* Find(const std::string& uri) const {
    const auto found = documents_.find(uri);
    return found == documents_.end() ? nullptr : &found->second;
  }

 private:
  std::map<std::string, TextDocument> documents_;
};

}  // namespace qvx
