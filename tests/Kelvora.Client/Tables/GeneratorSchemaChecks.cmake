# The table generator's own schema checks: each case changes one fact of the real schema, writes
# the test schema, runs the generator on it and expects it to refuse with a message naming the
# table and the column. Run by CTest:
#   cmake -DGENERATOR=<KelvoraTableGenerator> -DSCHEMA=<schema.json> -DWORK=<folder> -P GeneratorSchemaChecks.cmake
cmake_minimum_required(VERSION 3.25)

file(READ ${SCHEMA} schema)
string(JSON table_count LENGTH "${schema}" tables)
math(EXPR last_table "${table_count} - 1")

# The index of a table by class, and of one of its lists by property.
function(table_index class out)
  foreach(i RANGE ${last_table})
    string(JSON name GET "${schema}" tables ${i} class)
    if(name STREQUAL class)
      set(${out} ${i} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no table ${class} in the schema")
endfunction()
function(list_index table property out)
  string(JSON count LENGTH "${schema}" tables ${table} lists)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${schema}" tables ${table} lists ${i} property)
    if(name STREQUAL property)
      set(${out} ${i} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no list ${property}")
endfunction()

table_index(DbNeedMaster need)
list_index(${need} NeedPhotosList photos)
table_index(DbProjectMaster project)
list_index(${project} ProjectDeliverablesList deliverables)
table_index(DbNeedPhotos needPhotos)
table_index(DbMemberRoleMaster role)

# Case: <name> | <path of the member to set> | <its new JSON value> | <expected message>
set(cases
  "missing counter column|tables/${need}/lists/${photos}/countColumn|\"needPhotosTally\"|DbNeedMaster.needPhotosTally: the counter column of NeedPhotosList is missing"
  "counter column of another type|tables/${need}/lists/${photos}/countColumn|\"headline\"|DbNeedMaster.headline: the counter column of NeedPhotosList must be a non-nullable int32"
  "missing permission-set column|tables/${need}/lists/${photos}/pidColumn|\"needPhotosSet\"|DbNeedMaster.needPhotosSet: the permission-set column of NeedPhotosList is missing"
  "order column that is no array|tables/${project}/lists/${deliverables}/orderColumn|\"name\"|DbProjectMaster.name: the order column of ProjectDeliverablesList must be an integer array"
  "child naming another parent|tables/${needPhotos}/parent|\"DbStoryMaster\"|DbNeedMaster.NeedPhotosList: the child DbNeedPhotos names DbStoryMaster as its parent, not DbNeedMaster"
  "list of an unknown table|tables/${need}/lists/${photos}/child|\"DbNeedPhotoz\"|DbNeedMaster.NeedPhotosList: no table DbNeedPhotoz"
  "index over another list's child|tables/${role}/indexes/0/list|\"MemberSpheresList\"|DbMemberRoleMaster.MemberConnectionsByMember: MemberSpheresList holds DbMemberSpheres, not DbMemberConnections"
  "index key column missing|tables/${role}/indexes/1/keyColumn|\"sphereKey\"|DbMemberRoleMaster.MemberSpheresBySphere: the key column DbMemberSpheres.sphereKey is missing")

file(MAKE_DIRECTORY ${WORK})
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  list(GET parts 2 value)
  list(GET parts 3 expected)
  string(REPLACE "/" ";" members "${path}")
  string(JSON changed SET "${schema}" ${members} "${value}")
  file(WRITE ${WORK}/schema.json "${changed}")
  execute_process(COMMAND ${GENERATOR} ${WORK}/schema.json ${WORK}/out RESULT_VARIABLE rc ERROR_VARIABLE err
                  OUTPUT_QUIET)
  string(FIND "${err}" "KelvoraTableGenerator: ${expected}" at)
  if(rc EQUAL 0)
    message(SEND_ERROR "${name}: the generator accepted the schema")
    math(EXPR failures "${failures} + 1")
  elseif(at EQUAL -1)
    string(STRIP "${err}" err)
    message(SEND_ERROR "${name}: expected \"${expected}\", got \"${err}\"")
    math(EXPR failures "${failures} + 1")
  else()
    message(STATUS "${name}: refused as expected")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} schema check case(s) failed")
endif()
