// The script of script-ui.xml: a View holding an ImageView of poster.png and a TextView, fading
// in, made the screen's view.
var view = new krx.View();
view.frame = { x: 0, y: 0, width: 1280, height: 720 };
var image = new krx.ImageView();
image.frame = { x: 80, y: 160, width: 267, height: 400 };
image.loadImageAtURL("{base}/channels/demo-pages/poster.png");
var text = new krx.TextView();
text.frame = { x: 400, y: 330, width: 800, height: 60 };
text.attributedString = { string: "Drawn by the page's own script",
                          attributes: { pointSize: 36, color: { red: 1, green: 1, blue: 1 }, weight: "heavy" } };
view.subviews = [image, text];
view.addAnimation({ type: "BasicAnimation", keyPath: "opacity", fromValue: 0, toValue: 1, duration: 1.5 }, "fade-in");
controller.view = view;
