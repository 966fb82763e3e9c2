#pragma once

// Puts the DOM, DOMView, ProxyDocument, the document loader of krx.loadXML and the page updates into every script
// context made from now on, and makes the collections scripts describe for the screen saver. The program calls it before it makes its first context.
void KRXInstallScriptDOM();
