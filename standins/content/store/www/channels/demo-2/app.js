// Demo Channel 2: its first page is the root page named in its vendor bag.
krx.config = { doesJavaScriptLoadRoot: false };
