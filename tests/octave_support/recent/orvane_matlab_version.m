% Stands in for a host at the version threshold.
function v = orvane_matlab_version ()
  v = 7.04;
end
