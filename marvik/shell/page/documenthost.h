#pragma once

class CAppSettings;
class CIndexStore;

// What a tab's document borrows from the window that holds it: the two stores.
class IDocumentHost {
 public:
  virtual ~IDocumentHost() = default;
  virtual CAppSettings* GetSettings() = 0;
  virtual CIndexStore* GetIndexStore() = 0;
};
