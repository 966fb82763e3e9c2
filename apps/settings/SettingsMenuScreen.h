#pragma once

#include "apps/settings/SettingsPreviewView.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"

#include <string>

// The view of a Settings list screen: a titled menu whose list the screen feeds and answers, with
// the preview pane beside it. The list holds the screen weakly.
template <class Screen>
void SettingsSetUpMenuScreen(Screen& screen, const std::string& title, pf::Ref<GXMediaMenuView>& menu,
                             pf::Ref<SettingsPreviewView>& preview) {
    menu = pf::make<GXMediaMenuView>();
    menu->setTitle(title);
    pf::Ref<Screen> self(&screen);
    menu->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    menu->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    preview = pf::make<SettingsPreviewView>();
    menu->setPreview(preview);
    screen.setView(menu);
}

// Lets go of the list's ties to a screen that goes away.
inline void SettingsTearDownMenuScreen(const pf::Ref<GXMediaMenuView>& menu) {
    if (!menu) return;
    menu->list()->setDataSource(nullptr);
    menu->list()->setDelegate(nullptr);
}
