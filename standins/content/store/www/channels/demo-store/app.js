// Demo Store: the store's own channel. When the store account changes it shows who is signed in.
krx.config = { doesJavaScriptLoadRoot: false };

function accountPage() {
    var dsid = lmrs.DSID;
    var title = dsid ? "Signed in to the store as " + dsid : "Not signed in to the store";
    return krx.parseXML('<?xml version="1.0" encoding="UTF-8"?><krx><body>' +
        '<listWithPreview id="demo-store.account"><header><simpleHeader><title>' + title +
        '</title></simpleHeader></header><menu><sections><menuSection><items>' +
        '<oneLineMenuItem id="demo-store.account.back"><label>Menu goes back</label></oneLineMenuItem>' +
        '</items></menuSection></sections></menu></listWithPreview></body></krx>');
}

lmrs.onAccountChange = function() { krx.loadXML(accountPage()); };
