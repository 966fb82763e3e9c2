// Demo Store's product page: buys product "a"; each state the purchase reaches after purchasing
// opens a page naming it ("Purchase state 1" once bought), and the transaction is finished.
function showState(state) {
    krx.loadXML(krx.parseXML('<?xml version="1.0" encoding="UTF-8"?><krx><body><listWithPreview id="demo-store.state">' +
        '<header><simpleHeader><title>Purchase state ' + state + '</title></simpleHeader></header>' +
        '<menu><sections><menuSection><items><oneLineMenuItem id="demo-store.state.back"><label>Menu goes back</label>' +
        '</oneLineMenuItem></items></menuSection></sections></menu></listWithPreview></body></krx>'));
}

var purchases = {
    updatedTransactions: function(transactions) {
        transactions.forEach(function(t) {
            if (t.transactionState == krx.UQPaymentTransactionStatePurchasing) return;
            showState(t.transactionState);
            krx.UQDefaultPaymentQueue.finishTransaction(t);
        });
    }
};
krx.UQDefaultPaymentQueue.addTransactionObserver(purchases);

function buy() {
    var request = new krx.UQProductsRequest(["a"]);
    request.onProductsRequestDidReceiveResponse = function(response) {
        if (response.products.length) krx.UQDefaultPaymentQueue.addPayment({product: response.products[0], quantity: 1});
    };
    request.start();
}
