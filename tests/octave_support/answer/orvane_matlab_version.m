% Stands in for a version function answering whatever the test put in the
% global orvane_version_answer.
function v = orvane_matlab_version ()
  global orvane_version_answer
  v = orvane_version_answer;
end
