// The first script of runner.xml: keeps the time the run began.
var runnerStarted = new Date().getTime();
