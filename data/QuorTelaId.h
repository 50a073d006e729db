#pragma once
// As telas do programa pelo nome. O valor de cada nome é o número que a tela
// sempre teve (o mesmo que a variável BALVEX_TELA da montagem de
// desenvolvimento recebe), então um valor nunca muda de tela: uma tela nova
// ganha o próximo número.
//
// Fica abaixo das telas para que controladores e serviços também possam
// pedir uma tela pelo nome, sem conhecer a janela principal.
enum class TTelaId : int {
    Nenhuma = 0,             // tela vazia
    Login = 1,
    Inicio = 2,
    Usuarios = 3,
    Clientes = 4,
    ClienteCadastro = 5,
    Fornecedores = 6,
    FornecedorCadastro = 7,
    Produtos = 8,
    ProdutoCadastro = 9,
    ProdutoGrupos = 10,
    RegrasFiscais = 11,
    RegraFiscalCadastro = 12,
    Configuracoes = 13,
    DespesaGrupos = 14,
    Despesas = 15,
    Caixa = 16,
    Vendedores = 17,
    Sangrias = 18,
    Vendas = 19,
    FechamentoVenda = 20,
    VendaItens = 21,
    VendaParcelas = 22,
    Auditoria = 23,
    VendaPagamentos = 24,
    CaixaMovimento = 25,
    CaixaFechamento = 26,
    Balanco = 27,
    ContasPagar = 28,
    NFCe = 29,
    NFe = 30,
    NFCeCadastro = 31,
    NFeCadastro = 32,
    NFEventos = 33,
    CTEventos = 34,
    Permissoes = 35,
    EntradasXml = 36,
    EntradaXmlItens = 37,
    RelatorioEnvioXml = 38,
    CTe = 39,
    CTeCadastro = 40,
    CTeOS = 41,
    CTeOSCadastro = 42,
    Etiquetas = 43,
    MDFe = 44,
    MDFeCadastro = 45,
    MDFeEventos = 46,
    DFeDistribuicao = 47,    // utilidades DANFE
    Mesas = 48,
    MesaItens = 49,
    Pedidos = 50,
    Orcamentos = 51,
    Pedido = 52,
    Relatorios = 53,
    Novidades = 54,
};

// Quantidade de telas (os números vão de 0 a QuantidadeTelas - 1).
inline constexpr int QuantidadeTelas = 55;

// Número guardado da tela.
constexpr int NumeroTela(TTelaId tela) { return static_cast<int>(tela); }

// A tela de um número guardado ou digitado; falso fora de 0..QuantidadeTelas-1.
constexpr bool TelaDoNumero(int numero, TTelaId& tela)
{
    if (numero < 0 || numero >= QuantidadeTelas) return false;
    tela = static_cast<TTelaId>(numero);
    return true;
}
