#pragma once

// Puts the DOM, DOMView, ProxyDocument, the document loader of krx.loadXML and the page updates into every script
// context made from now on. The program calls it before it makes its first context.
void KRXInstallScriptDOM();
