// Tabelas do caixa, das vendas, do financeiro e do restaurante.
#include "data/QuorSchemaInterno.h"
#include "data/QuorCodigosVenda.h"

namespace QuorSchema {

namespace {

// Builds the table descriptions for one area of the database, along with the rows some of them
// start with. Constant arrays of id and description become INSERT statements, either with an
// explicit ID or leaving it to the identity. References to other tables are kept in two ways: as
// foreign keys written in the column text, or as one CHECK per table generated from the list in
// ConferenciasSemIndice. ConferenciaDa finds a table's entry in that list, RestricaoReferencias
// writes its SQL, and TabelasVendas splices the result into the CREATE TABLE.
struct TLinhaIdDescr {
    int Id;
    const char* Descr;
};

// Formas de pagamento: os ids são os códigos tPag do layout da NF-e.
const TLinhaIdDescr kFormasPagamento[] = {
    {FormasPagamento::Dinheiro, "DINHEIRO"},
    {FormasPagamento::Cheque, "CHEQUE"},
    {FormasPagamento::CartaoCredito, "CARTÃO DE CRÉDITO"},
    {FormasPagamento::CartaoDebito, "CARTÃO DE DÉBITO"},
    {FormasPagamento::CreditoLoja, "CRÉDITO LOJA"},
    {10, "VALE ALIMENTAÇÃO"},
    {11, "VALE REFEIÇÃO"},
    {12, "VALE PRESENTE"},
    {13, "VALE COMBUSTÍVEL"},
    {15, "BOLETO BANCÁRIO"},
    {16, "DEPÓSITO BANCÁRIO"},
    {17, "PIX"},
    {18, "TRANSFERÊNCIA BANCÁRIA"},
    {19, "CASH BACK, CRÉDITO VIRTUAL"},
    {20, "PIX ESTÁTICO"},
    {21, "CRÉDITO EM LOJA"},
    {22, "FALHA PAGAMENTO ELETRÔNICO"},
    {FormasPagamento::SemPagamento, "SEM PAGAMENTO"},
    {FormasPagamento::Outros, "OUTROS"},
};

// Bandeiras de cartão: os ids são os códigos tBand do layout da NF-e.
const TLinhaIdDescr kBandeiras[] = {
    {1, "VISA"},         {2, "MASTERCARD"}, {3, "AMERICANEXPRESS"}, {4, "SOROCRED"},   {5, "DINERSCLUB"},
    {6, "ELO"},          {7, "HIPERCARD"},  {8, "AURA"},            {9, "CABAL"},      {10, "ALELO"},
    {11, "BANESCARD"},   {12, "CALCARD"},   {13, "CREDZ"},          {14, "DISCOVER"},  {15, "GOODCARD"},
    {16, "GREENCARD"},   {17, "HIPER"},     {18, "JCB"},            {19, "MAIS"},      {20, "MAXVAN"},
    {21, "POLICARD"},    {22, "REDECOMPRAS"}, {23, "SODEXO"},       {24, "VALECARD"},  {25, "VEROCHEQUE"},
    {26, "VR"},          {27, "TICKET"},    {99, "OUTROS"},
};

// Gives one INSERT per array element, in array order; N is deduced from the array, so adding a row
// needs no other change. The ID is written out because the tables filled this way have no
// identity: {17, "PIX"} becomes INSERT INTO FORMAS_PAGAMENTO (ID, DESCR) VALUES (17, 'PIX'). An id
// repeated in the array would break the primary key when the rows are inserted. The descriptions
// are read as UTF-8 because some have accents.
template <size_t N>
QStringList InsertsIdDescr(const QString& tabela, const TLinhaIdDescr (&linhas)[N])
{
    QStringList r;
    for (const TLinhaIdDescr& l : linhas)
        r << QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (ID, DESCR) VALUES (") +
                 QString::number(l.Id) + QStringLiteral(", ") + Aspas(QString::fromUtf8(l.Descr)) +
                 QStringLiteral(")");
    return r;
}

// Na ordem dos ids que a identidade da tabela dá (o insert não leva o ID).
constexpr TLinhaIdDescr kTiposVenda[] = {
    {TiposVenda::AVista, "A VISTA"},
    {TiposVenda::Parcelada, "PARCELADA"},
    {TiposVenda::Consignada, "CONSIGNADA"},
    {TiposVenda::Irregular, "IRREGULAR"},
};
// Stops the build if a constant changes or the rows are reordered, since the database would then
// number the types differently from the code. The array is constexpr so that it can be read here.
// A new row needs its own condition, because only the listed positions are compared.
static_assert(kTiposVenda[0].Id == 1 && kTiposVenda[1].Id == 2 && kTiposVenda[2].Id == 3 && kTiposVenda[3].Id == 4,
              "os tipos de venda entram na ordem dos seus ids");

// Leaves the ID out so that the identity counts along with the rows: they take 1 to 4 and the next
// type added gets 5. The statements must therefore run in this order on a newly created table.
// fromLatin1 is enough while the descriptions are plain ASCII; an accented one would need
// fromUtf8, as in InsertsIdDescr.
QStringList InsertsTiposVenda()
{
    QStringList r;
    for (const TLinhaIdDescr& t : kTiposVenda)
        r << QStringLiteral("INSERT INTO TIPOS_VENDA (DESCR) VALUES (") + Aspas(QString::fromLatin1(t.Descr)) +
                 QStringLiteral(")");
    return r;
}

}  // namespace

// Lists the references kept by a CHECK instead of a foreign key, which spares the index a foreign
// key would create and every insert would have to maintain. The two are not equal: a CHECK is
// evaluated when the row holding it is inserted or updated, while removing the referenced row does
// not evaluate it. A column listed here should not also get a foreign key in the CREATE TABLE, or
// the index comes back.
const std::vector<TConferenciaReferencias>& ConferenciasSemIndice()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. In each reference, RestricaoReferencias uses the column and the referenced
    // table; the third string does not enter the CHECK.
    static const std::vector<TConferenciaReferencias> conferencias = {
        {"CAIXA_ITENS", kRestricaoCarrinho,
         {{"ID_USUARIO", "USUARIOS", "FK_CAIXA_ITENS_ID_USUARIO"},
          {"ID_VENDEDOR", "VENDEDORES", "FK_CAIXA_ITENS_ID_VENDEDOR"},
          {"ID_PRODUTO", "PRODUTOS", "FK_CAIXA_ITENS_ID_PRODUTO"}}},
        // O cliente e o caixa da venda ficam com a chave: as vendas de um
        // cliente e as de um caixa são procuradas por eles.
        {"VENDAS", "CK_VENDAS_REFERENCIAS",
         {{"ID_USUARIO", "USUARIOS", "FK_VENDAS_ID_USUARIO"},
          {"ID_TIPO_VENDA", "TIPOS_VENDA", "FK_VENDAS_ID_TIPO_VENDA"}}},
        // Os relatórios por produto e por vendedor partem das vendas do
        // período e chegam aos itens pela venda.
        {"VENDA_ITENS", "CK_VENDA_ITENS_REFERENCIAS",
         {{"ID_PRODUTO", "PRODUTOS", "FK_VENDA_ITENS_ID_PRODUTO"},
          {"ID_VENDEDOR", "VENDEDORES", "FK_VENDA_ITENS_ID_VENDEDOR"}}},
        // A forma de pagamento só filtra junto da venda, do caixa ou do período.
        {"PAGAMENTOS", "CK_PAGAMENTOS_REFERENCIAS",
         {{"ID_FORMA_PAGAMENTO", "FORMAS_PAGAMENTO", "FK_PAGAMENTOS_ID_FORMA_PAG"},
          {"ID_USUARIO", "USUARIOS", "FK_PAGAMENTOS_ID_USUARIO"}}},
    };
    return conferencias;
}

// Writes one named CHECK that joins a condition per reference. For VENDAS it starts as CONSTRAINT
// CK_VENDAS_REFERENCIAS CHECK ((VENDAS.ID_USUARIO IS NULL OR EXISTS(SELECT 1 FROM USUARIOS R WHERE
// R.ID = VENDAS.ID_USUARIO)) AND ... and goes on with ID_TIPO_VENDA. The entry needs at least one
// reference, as an empty list would give CHECK (), which is not valid SQL. Referenced tables must
// have their key in a column called ID.
QString RestricaoReferencias(const TConferenciaReferencias& c)
{
    // Como a chave estrangeira, a coluna vazia não aponta para nada.
    QStringList condicoes;
    // The table name qualifies the column inside the subquery, where a bare name could be taken
    // for a column of R.
    const QString tabela = QString::fromLatin1(c.Tabela);
    for (const TReferenciaConferida& r : c.Referencias)
        condicoes << QStringLiteral("(%1.%2 IS NULL OR EXISTS(SELECT 1 FROM %3 R WHERE R.ID = %1.%2))")
                         .arg(tabela, QString::fromLatin1(r.Coluna), QString::fromLatin1(r.Tabela));
    // With AND, a single reference that is not found refuses the whole row. The text has no comma
    // at either end, so the caller supplies the one before it.
    return QStringLiteral("CONSTRAINT ") + QString::fromLatin1(c.Restricao) + QStringLiteral(" CHECK (") +
           condicoes.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

namespace {

// A conferência da tabela, como entra no CREATE TABLE dela.
QString ConferenciaDa(const char* tabela)
{
    // Compares the characters, not the pointers, and case counts: the name passed must be spelled
    // exactly as in the list.
    for (const TConferenciaReferencias& c : ConferenciasSemIndice())
        if (qstrcmp(c.Tabela, tabela) == 0) return RestricaoReferencias(c);
    // A table not in the list gets an empty text. The callers write a comma just before this
    // constraint, so they may only ask for tables that have an entry.
    return {};
}

}  // namespace

// The order matters: ABERTURAS_CAIXAS comes before the tables that point to it, VENDAS before its
// items, payments and instalments, and TIPOS_VENDA and FORMAS_PAGAMENTO before the tables whose
// CHECK selects from them. USUARIOS, CLIENTES, VENDEDORES and PRODUTOS are not created here and
// must already exist.
std::vector<TTabelaSchema> TabelasVendas()
{
    std::vector<TTabelaSchema> t;

    // SALDO is calculated by the database and cannot be written. It covers only the two columns
    // named: RECEITAS 500 and DESPESAS 120 give 380, whatever TROCO and EM_CAIXA hold. If either
    // of the two is null, SALDO is null too.
    t.push_back(Tabela(QStringLiteral("ABERTURAS_CAIXAS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  ID_USUARIO INTEGER NOT NULL,
  PDV INTEGER NOT NULL,
  DATA_ABERTURA DATE,
  HORA_ABERTURA TIME,
  DATA_FECHAMENTO DATE,
  HORA_FECHAMENTO TIME,
  TROCO NUMERIC(15,4),
  RECEITAS NUMERIC(15,4),
  DESPESAS NUMERIC(15,4),
  SALDO NUMERIC(15,4) COMPUTED BY (RECEITAS - DESPESAS),
  EM_CAIXA NUMERIC(15,4),
  ABERTO BOOLEAN,
  CONSTRAINT FK_ABERTURAS_CAIXA_ID_USUARIO FOREIGN KEY (ID_USUARIO) REFERENCES USUARIOS (ID)
)"),
                       {{"IDX_ABERTURAS_CAIXAS_PDV", "PDV"}, {"IDX_ABERTURAS_CAIXAS_DATA", "DATA_ABERTURA"}}));

    t.push_back(Tabela(QStringLiteral("TIPOS_VENDA"), QStringLiteral(R"(
  ID SMALLINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  DESCR VARCHAR(30) CI
)"),
                       {}, InsertsTiposVenda()));

    // O carrinho só guarda as linhas das vendas em curso (o fechamento as
    // apaga): poucas por estação, que a busca pelo terminal e a pela linha
    // leem sem índice. Sem chave primária: cada linha lançada e apagada
    // gravava uma entrada nela, e o ID vem do gerador.
    t.push_back(Tabela(QStringLiteral("CAIXA_ITENS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL,
  PDV INTEGER NOT NULL,
  ID_USUARIO INTEGER NOT NULL,
  ID_VENDEDOR INTEGER NOT NULL,
  ID_PRODUTO INTEGER NOT NULL,
  DESCR VARCHAR(120) CI,
  VALOR NUMERIC(15,4),
  QTD NUMERIC(15,4),
  DESCONTO NUMERIC(15,4),
  TOTAL NUMERIC(15,4) COMPUTED BY (ROUND((VALOR * QTD) - DESCONTO,2)),
  DATA DATE,
  HORA TIME,
  ID_MESA_ITEM INTEGER,
  ID_PEDIDO_ITEM INTEGER,
  )") + ConferenciaDa("CAIXA_ITENS") + QStringLiteral(R"(
)")));

    // The client and till opening references have no ON DELETE action, so a client or an opening
    // with sales cannot be deleted. The user and sale type are checked by the generated
    // constraint.
    t.push_back(Tabela(QStringLiteral("VENDAS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  ID_CLIENTE INTEGER NOT NULL,
  ID_USUARIO INTEGER NOT NULL,
  ID_TIPO_VENDA INTEGER NOT NULL,
  ID_ABERTURA_CAIXA INTEGER NOT NULL,
  DATA DATE,
  HORA TIME,
  ATIVO BOOLEAN,
  PAGA BOOLEAN,
  ESTORNADO NUMERIC(15,4),
  DEVOLVIDA BOOLEAN,
  CONSTRAINT FK_VENDAS_ID_CLIENTE FOREIGN KEY (ID_CLIENTE) REFERENCES CLIENTES (ID),
  CONSTRAINT FK_VENDAS_ID_ABERTURA_CAIXA FOREIGN KEY (ID_ABERTURA_CAIXA) REFERENCES ABERTURAS_CAIXAS (ID),
  )") + ConferenciaDa("VENDAS") + QStringLiteral(R"(
)"),
                       {{"IDX_VENDAS_DATA", "DATA"}}));

    // Items disappear with their sale through the cascade. DESCONTO is taken once from the whole
    // line, not per unit, and rounding comes last: 3 units at 3.3333 less 0.50 give 9.4999, stored
    // as 9.50. A null DESCONTO makes TOTAL null, so a line without discount needs 0.
    t.push_back(Tabela(QStringLiteral("VENDA_ITENS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  ID_VENDA INTEGER NOT NULL,
  ID_PRODUTO INTEGER NOT NULL,
  ID_VENDEDOR INTEGER NOT NULL,
  DESCR VARCHAR(120) CI,
  VALOR NUMERIC(15,4),
  QTD NUMERIC(15,4),
  DESCONTO NUMERIC(15,4),
  TOTAL NUMERIC(15,4) COMPUTED BY (ROUND((VALOR * QTD) - DESCONTO,2)),
  ID_MESA_ITEM INTEGER,
  ID_PEDIDO_ITEM INTEGER,
  CONSTRAINT FK_VENDA_ITENS_ID_VENDA FOREIGN KEY (ID_VENDA) REFERENCES VENDAS (ID) ON DELETE CASCADE,
  )") + ConferenciaDa("VENDA_ITENS") + QStringLiteral(R"(
)")));

    // The ID is not an identity, so any form added later must bring its own number.
    t.push_back(Tabela(QStringLiteral("FORMAS_PAGAMENTO"), QStringLiteral(R"(
  ID INTEGER NOT NULL PRIMARY KEY,
  DESCR VARCHAR(50) CI
)"),
                       {}, InsertsIdDescr(QStringLiteral("FORMAS_PAGAMENTO"), kFormasPagamento)));

    t.push_back(Tabela(QStringLiteral("BANDEIRAS_CARTAO"), QStringLiteral(R"(
  ID INTEGER NOT NULL PRIMARY KEY,
  DESCR VARCHAR(30) CI
)"),
                       {}, InsertsIdDescr(QStringLiteral("BANDEIRAS_CARTAO"), kBandeiras)));

    // ID_BANDEIRA and ID_PARCELA may be null and have no constraint, so the database does not
    // verify what they point to. ID_PARCELA gets an explicit index because there is no foreign key
    // to provide one.
    t.push_back(Tabela(QStringLiteral("PAGAMENTOS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  ID_VENDA INTEGER NOT NULL,
  ID_ABERTURA_CAIXA INTEGER NOT NULL,
  ID_FORMA_PAGAMENTO INTEGER NOT NULL,
  ID_USUARIO INTEGER NOT NULL,
  ID_BANDEIRA INTEGER,
  ID_PARCELA INTEGER,
  VALOR NUMERIC(15,4),
  MULTA NUMERIC(15,4),
  JUROS NUMERIC(15,4),
  TROCO NUMERIC(15,4),
  DESCR VARCHAR(255) CI,
  DATA DATE,
  HORA TIME,
  ATIVO BOOLEAN,
  ESTORNO_VENDA BOOLEAN,
  CONSTRAINT FK_PAGAMENTOS_ID_VENDA FOREIGN KEY (ID_VENDA) REFERENCES VENDAS (ID) ON DELETE CASCADE,
  CONSTRAINT FK_PAGAMENTOS_ID_ABERTURA_CAIXA FOREIGN KEY (ID_ABERTURA_CAIXA) REFERENCES ABERTURAS_CAIXAS (ID),
  )") + ConferenciaDa("PAGAMENTOS") + QStringLiteral(R"(
)"),
                       {{"IDX_PAGAMENTOS_ID_PARCELA", "ID_PARCELA"}, {"IDX_PAGAMENTOS_DATA", "DATA"}}));

    // Instalments go with their sale or their client. The client cascade is still held back by
    // VENDAS, whose foreign key refuses to delete a client who has sales.
    t.push_back(Tabela(QStringLiteral("PARCELAS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  ID_VENDA INTEGER NOT NULL,
  ID_CLIENTE INTEGER NOT NULL,
  ID_USUARIO INTEGER NOT NULL,
  DESCR VARCHAR(5) CI,
  VALOR NUMERIC(15,4),
  DATA DATE,
  HORA TIME,
  VENCIMENTO DATE,
  ATIVO BOOLEAN,
  CONSTRAINT FK_PARCELAS_ID_VENDA FOREIGN KEY (ID_VENDA) REFERENCES VENDAS (ID) ON DELETE CASCADE,
  CONSTRAINT FK_PARCELAS_ID_CLIENTE FOREIGN KEY (ID_CLIENTE) REFERENCES CLIENTES (ID) ON DELETE CASCADE,
  CONSTRAINT FK_PARCELAS_ID_USUARIO FOREIGN KEY (ID_USUARIO) REFERENCES USUARIOS (ID)
)"),
                       {{"IDX_PARCELAS_DATA", "DATA"},
                        {"IDX_PARCELAS_VENCIMENTO", "VENCIMENTO"},
                        {"IDX_PARCELAS_ATIVO", "ATIVO"}}));

    // DESPESAS requires a group, so this starting row lets an expense be recorded before anyone
    // creates one.
    t.push_back(Tabela(QStringLiteral("DESPESA_GRUPOS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  DESCR VARCHAR(30) CI
)"),
                       {}, {QStringLiteral("INSERT INTO DESPESA_GRUPOS (DESCR) VALUES ('DIVERSOS')")}));

    t.push_back(Tabela(QStringLiteral("DESPESAS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  ID_GRUPO INTEGER NOT NULL,
  ID_ABERTURA_CAIXA INTEGER NOT NULL,
  ID_USUARIO INTEGER NOT NULL,
  DESCR VARCHAR(60) CI,
  VALOR NUMERIC(15,4),
  DATA DATE,
  HORA TIME,
  ATIVO BOOLEAN,
  CONSTRAINT FK_DESPESAS_ID_GRUPO FOREIGN KEY (ID_GRUPO) REFERENCES DESPESA_GRUPOS (ID),
  CONSTRAINT FK_DESPESAS_ID_ABERTURA_CAIXA FOREIGN KEY (ID_ABERTURA_CAIXA) REFERENCES ABERTURAS_CAIXAS (ID),
  CONSTRAINT FK_DESPESAS_ID_USUARIO FOREIGN KEY (ID_USUARIO) REFERENCES USUARIOS (ID)
)"),
                       {{"IDX_DESPESAS_DESCR", "DESCR"}, {"IDX_DESPESAS_DATA", "DATA"}, {"IDX_DESPESAS_ATIVO", "ATIVO"}}));

    // Both references may be null here, unlike in DESPESAS; a foreign key ignores a null column,
    // so such a row is accepted.
    t.push_back(Tabela(QStringLiteral("SANGRIAS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  ID_USUARIO INTEGER,
  ID_ABERTURA_CAIXA INTEGER,
  DESCR VARCHAR(60) CI,
  VALOR NUMERIC(15,4),
  DATA DATE,
  HORA TIME,
  ATIVO BOOLEAN,
  CONSTRAINT FK_SANGRIAS_ID_USUARIO FOREIGN KEY (ID_USUARIO) REFERENCES USUARIOS (ID),
  CONSTRAINT FK_SANGRIAS_ABERTURA_CAIXA_ID FOREIGN KEY (ID_ABERTURA_CAIXA) REFERENCES ABERTURAS_CAIXAS (ID)
)"),
                       {{"IDX_SANGRIAS_IDX_DATA", "DATA"}, {"IDX_SANGRIAS_IDX_ATIVO", "ATIVO"}}));

    t.push_back(Tabela(QStringLiteral("CONTAS_PAGAR"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  DESCR VARCHAR(100) CI,
  VALOR NUMERIC(15,4),
  VENCIMENTO DATE,
  OPERACAO DATE
)"),
                       {{"IDX_CONTAS_PAGAR_VENC", "VENCIMENTO"}, {"IDX_CONTAS_PAGAR_DESCR", "DESCR"}}));

    // Deleting the account removes its details, except those with a null ID_CONTAS_PAGAR, which
    // belong to no account. No constraint ties the sum of VALOR here to the account's VALOR.
    t.push_back(Tabela(QStringLiteral("CONTAS_PAGAR_DET"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  ID_CONTAS_PAGAR INTEGER,
  DESCR VARCHAR(100) CI,
  VALOR NUMERIC(15,4),
  OPERACAO DATE,
  CONSTRAINT FK_CONTAS_PAGAR FOREIGN KEY (ID_CONTAS_PAGAR) REFERENCES CONTAS_PAGAR (ID) ON DELETE CASCADE
)")));

    // MESA is a plain number with no table behind it. TOTAL has no discount, unlike in the sale
    // items: 0.333 at 12.35 gives 4.11255, stored as 4.11.
    t.push_back(Tabela(QStringLiteral("MESA_ITENS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  MESA INTEGER NOT NULL,
  PDV INTEGER NOT NULL,
  ID_USUARIO INTEGER NOT NULL,
  ID_VENDEDOR INTEGER NOT NULL,
  ID_PRODUTO INTEGER NOT NULL,
  DESCR VARCHAR(120) CI,
  VALOR NUMERIC(15,4),
  QTD NUMERIC(15,4),
  TOTAL NUMERIC(15,4) COMPUTED BY (ROUND(VALOR * QTD, 2)),
  ATIVO BOOLEAN,
  FATURADO BOOLEAN,
  DATA DATE,
  HORA TIME,
  DATA_BAIXA DATE,
  HORA_BAIXA TIME,
  CONSTRAINT FK_MESA_ITENS_ID_USUARIO FOREIGN KEY (ID_USUARIO) REFERENCES USUARIOS (ID),
  CONSTRAINT FK_MESA_ITENS_ID_VENDEDOR FOREIGN KEY (ID_VENDEDOR) REFERENCES VENDEDORES (ID),
  CONSTRAINT FK_MESA_ITENS_ID_PRODUTO FOREIGN KEY (ID_PRODUTO) REFERENCES PRODUTOS (ID)
)"),
                       {{"IDX_MESA_ITENS_MESA", "MESA"}, {"IDX_MESA_ITENS_DATA", "DATA"}}));

    // TIPO is mandatory but has no CHECK, so the database takes any SMALLINT.
    t.push_back(Tabela(QStringLiteral("PEDIDOS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  TIPO SMALLINT NOT NULL,
  ID_CLIENTE INTEGER NOT NULL,
  ID_USUARIO INTEGER NOT NULL,
  ID_VENDEDOR INTEGER NOT NULL,
  PDV INTEGER NOT NULL,
  ATIVO BOOLEAN,
  FATURADO BOOLEAN,
  DATA DATE,
  HORA TIME,
  DATA_BAIXA DATE,
  HORA_BAIXA TIME,
  CONSTRAINT FK_PEDIDOS_ID_CLIENTE FOREIGN KEY (ID_CLIENTE) REFERENCES CLIENTES (ID),
  CONSTRAINT FK_PEDIDOS_ID_USUARIO FOREIGN KEY (ID_USUARIO) REFERENCES USUARIOS (ID),
  CONSTRAINT FK_PEDIDOS_ID_VENDEDOR FOREIGN KEY (ID_VENDEDOR) REFERENCES VENDEDORES (ID)
)"),
                       {{"IDX_PEDIDOS_TIPO", "TIPO"}, {"IDX_PEDIDOS_DATA", "DATA"}, {"IDX_PEDIDOS_ID_CLIENTE", "ID_CLIENTE"}}));

    // Each item has its own ATIVO, FATURADO and closing date, and no constraint keeps them in step
    // with the order's. Deleting an order removes its items, but sale lines carrying their
    // ID_PEDIDO_ITEM stay, as that column has no foreign key.
    t.push_back(Tabela(QStringLiteral("PEDIDO_ITENS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  ID_PEDIDO INTEGER NOT NULL,
  PDV INTEGER NOT NULL,
  ID_USUARIO INTEGER NOT NULL,
  ID_VENDEDOR INTEGER NOT NULL,
  ID_PRODUTO INTEGER NOT NULL,
  DESCR VARCHAR(120) CI,
  VALOR NUMERIC(15,4),
  QTD NUMERIC(15,4),
  TOTAL NUMERIC(15,4) COMPUTED BY (ROUND(VALOR * QTD, 2)),
  ATIVO BOOLEAN,
  FATURADO BOOLEAN,
  DATA DATE,
  HORA TIME,
  DATA_BAIXA DATE,
  HORA_BAIXA TIME,
  CONSTRAINT FK_PEDIDO_ITENS_ID_PEDIDO FOREIGN KEY (ID_PEDIDO) REFERENCES PEDIDOS (ID) ON DELETE CASCADE,
  CONSTRAINT FK_PEDIDO_ITENS_ID_USUARIO FOREIGN KEY (ID_USUARIO) REFERENCES USUARIOS (ID),
  CONSTRAINT FK_PEDIDO_ITENS_ID_VENDEDOR FOREIGN KEY (ID_VENDEDOR) REFERENCES VENDEDORES (ID),
  CONSTRAINT FK_PEDIDO_ITENS_ID_PRODUTO FOREIGN KEY (ID_PRODUTO) REFERENCES PRODUTOS (ID)
)"),
                       {{"IDX_PEDIDO_ITENS_ID_PEDIDO", "ID_PEDIDO"}}));

    return t;
}

}  // namespace QuorSchema
