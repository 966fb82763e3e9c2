// Demo Pages: its first page is the root page named in its vendor bag.
krx.config = { doesJavaScriptLoadRoot: false };
