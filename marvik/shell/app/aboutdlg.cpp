/*
 * Lays out the about box from its resource template; when no template is found, the dialog stays
 * without controls.
 */
#include "marvik/shell/app/aboutdlg.h"

#include "marvik/res/dialogbuilder.h"
#include "marvik/res/dialogtemplates.h"
#include "marvik/res/resourceids.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(res::IDD_ABOUTBOX));
  if (const res::DialogTemplate* layout = res::FindDialogTemplate(res::IDD_ABOUTBOX)) {
    res::BuildDialog(this, *layout);
  }
}
