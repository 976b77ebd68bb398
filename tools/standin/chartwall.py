"""A member whose two watch-list groups exercise the chart wall.

    account "wall2", password "secret88", member id "M0000000302": group "w1"
    ("Wall50", sort 0) holds fifty tradable stocks of media/stock.txt; group "w2"
    ("Mixed", sort 1) holds two tradable stocks with a code that the stock table
    does not know ("0000") between them.

The management service adds the member to its start state (and again on reset);
saves ("ZRT_O_27") are logged with their "jsonData" like every call.
"""

from refdata import read_table

ACCOUNT = "wall2"
PASSWORD = "secret88"
MEMBER_ID = "M0000000302"
FULL_GROUP_SIZE = 50
UNKNOWN_CODE = "0000"


def _codes():
    return [row["StockNo"] for row in read_table("stock.txt") if row.get("IsListed") in ("1", "2", "3")]


def _group(group_id, name, sort, codes):
    return {"id": group_id, "name": name, "sort": str(sort),
            "stockList": [{"stock_no": code, "sort": str(i)} for i, code in enumerate(codes)]}


def member_groups():
    """The member's two groups as the service keeps them."""
    codes = _codes()
    mixed = [codes[FULL_GROUP_SIZE], UNKNOWN_CODE, codes[FULL_GROUP_SIZE + 1]]
    return [_group("w1", "Wall50", 0, codes[:FULL_GROUP_SIZE]), _group("w2", "Mixed", 1, mixed)]


def add_member(state):
    """Adds the account and its groups to a management start state."""
    state["accounts"][ACCOUNT] = {"pwd": PASSWORD, "memberId": MEMBER_ID, "mobile": "0912000302",
                                  "nickname": "Wall", "email": "wall2@example.test", "broker": "",
                                  "broker_account": "", "push_status": 0}
    state["groups"][MEMBER_ID] = member_groups()
