namespace paare::assets {}
