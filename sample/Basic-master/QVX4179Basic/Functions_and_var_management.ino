// Built-in functions and variable storage.
// Sample source written for the qvxkeywords demo and tests.

String FunctionName;

float EvaluateFunction(float argument) {
  if (FunctionName == "ABS") return fabs(argument);
  if (FunctionName == "SIN") return sin(argument);
  if (FunctionName == "COS") return cos(argument);
  if (FunctionName == "SQR") return sqrt(argument);
  if (FunctionName == "INT") return floor(argument);
  if (FunctionName == "RND") return random(argument);
  if (FunctionName == "MILLIS") return millis();
  if (FunctionName == "DREAD") return digitalRead(argument);
  if (FunctionName == "AREAD") return analogRead(argument);
  if (FunctionName == "LEN$") return StringLength();
  if (FunctionName == "Chr$") return CharOf(argument);
  if (FunctionName == "9LIVES") return 9;  // an odd name that sorts before the letters
  return 0;
}

// Variables live in a small table: A..Z and two-letter names.
float Variables[26 * 27];
