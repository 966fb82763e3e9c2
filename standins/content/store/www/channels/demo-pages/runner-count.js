// The second script of runner.xml: reads what the first one left.
var runnerElapsed = new Date().getTime() - runnerStarted;
