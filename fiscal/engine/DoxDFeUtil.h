#pragma once
// Rotinas da chave de acesso (44 caracteres) e checagens de códigos usados
// nos documentos fiscais, e a tabela de municípios do IBGE.
#include <QDateTime>
#include <QList>
#include <QString>
#include <mutex>

class TTimeZoneConf;

// ---------------------------------------------------------------------------
// Chave de acesso (todas aceitam a chave com prefixo, "NFe3519...").

// O texto a partir da primeira posição com um dígito seguido de outro dígito;
// "" quando não há dois dígitos juntos.
QString RetirarPrefixoChave(const QString& texto);

// Monta a chave: cUF(2) + AAMM da emissão na hora local do estado + CNPJ/CPF
// (letras e dígitos, 14 com zeros à esquerda) + modelo(2) + série(3) +
// número(9) + tpEmis(1) + código(8) (ou dígito do site(1) + código(7)) + DV.
// Código -1 ou 0: sorteado; abaixo de -1: 0. digitoSite -1 = sem dígito.
QString MontarChaveAcesso(int cUF, const QString& cnpjCpf, int serie, const QDateTime& dataEmissao,
    int numero, int tipoEmissao, int codigoNumerico, int modelo, int digitoSite = -1);
// A mesma montagem, com a data antes do CNPJ/CPF.
inline QString MontarChaveAcesso(int cUF, const QDateTime& dataEmissao, const QString& cnpjCpf, int serie,
    int numero, int tipoEmissao, int codigoNumerico, int modelo, int digitoSite = -1)
{
    return MontarChaveAcesso(cUF, cnpjCpf, serie, dataEmissao, numero, tipoEmissao, codigoNumerico, modelo,
        digitoSite);
}

// Código numérico aleatório (0 a 10^digitos - 2) aceito por CodigoNumericoPermitido.
int SortearCodigoNumerico(int numeroDocumento, int digitos);
// Código numérico (cNF) de 8 algarismos para a chave de um documento novo,
// tirado da fonte aleatória criptográfica do OpenSSL: nunca igual ao número
// do documento (os dois com 8 algarismos), nem um dos códigos que as
// autorizadoras recusam (um algarismo repetido, 12345678, 87654321...).
// Lança EDoxDFeException quando a fonte aleatória falha.
int GeraCodigoNumericoAleatorio(int numeroDocumento);
// Falso quando o código é o número do documento ou um dos códigos proibidos
// (00000000, 11111111 ... 99999999, 12345678, 23456789 ...) daquele tamanho.
bool CodigoNumericoPermitido(int codigo, int numeroDocumento, int digitos);
// Dígito verificador (módulo 11, pesos 2 a 9 da direita; letra = código - 48)
// dos 43 primeiros caracteres; falso quando não são 43 ou há caractere que
// não seja letra ou dígito.
bool CalcularDVChave(const QString& chave43, int& digito);
// 44 caracteres, DV certo, cUF válido, AAMM válido e CNPJ/CPF do emitente válido.
bool ChaveAcessoValida(const QString& chave);
// Grupos de 4 caracteres separados por um espaço.
QString FormatarChaveAcesso(const QString& chave);

int ExtrairUFChave(const QString& chave);
QString ExtrairModeloChave(const QString& chave);
int ExtrairSerieChave(const QString& chave);
int ExtrairTipoEmissaoChave(const QString& chave);
int ExtrairCodigoChave(const QString& chave);
int ExtrairDigitoChave(const QString& chave);
// CNPJ (posições 7-20) ou CPF (10-20), conforme o modelo, a série e o tpEmis.
QString ExtrairCNPJCPFChave(const QString& chave);

// ---------------------------------------------------------------------------
// Números

// "000.001.234": zeros à esquerda até 9 (ou os 9 primeiros caracteres).
QString FormatarNumeroDFe(const QString& numero);
// Número do endereço aparado; com ajustar, "5" -> "005" e "12" -> "012".
QString AjustarNumeroEndereco(bool ajustar, const QString& numero);

// ---------------------------------------------------------------------------
// Checagens (verdadeiro = válido). Nenhuma lança.

bool CodigoUFValido(int codigo);
bool UFValida(const QString& uf);
bool AAMMValido(const QString& aamm);
bool CNPJValido(const QString& cnpj);
bool CPFValido(const QString& cpf);
bool CNPJCPFValido(const QString& documento);
// Inscrição estadual válida para a UF (aceita "ISENTO").
bool IEValida(const QString& ie, const QString& uf);
bool CodigoMunicipioValido(int codigo);
// 1 quando o código está na lista dos aceitos sem dígito; 0 quando o dígito
// verificador está certo; -1 quando está errado. Válido = resultado >= 0.
int CodigoPaisValido(int codigo);
bool InscricaoSUFRAMAValida(const QString& inscricao);
bool NumeroDrawbackValido(const QString& numero);
bool NumeroRegistroExportacaoValido(const QString& numero);
bool NumeroRECOPIValido(const QString& numero);
bool CodigoNVEValido(const QString& nve);
bool ItemListaServicoValido(int item);
// Antes da versão 4.00 só o modelo 1; da 4.00 em diante 1 e 2.
bool ModeloNFReferenciadaValido(int modelo, double versao);
// Não vazio e só dígitos.
bool TextoSoDigitos(const QString& texto);

// Nomes usados pelos geradores de XML para as mesmas checagens.
inline bool ModeloRefNFValido(int modelo, double versao) { return ModeloNFReferenciadaValido(modelo, versao); }
inline bool NVEValida(const QString& nve) { return CodigoNVEValido(nve); }
inline bool RECOPIValido(const QString& numero) { return NumeroRECOPIValido(numero); }
inline bool NumeroREValido(const QString& numero) { return NumeroRegistroExportacaoValido(numero); }

// ---------------------------------------------------------------------------
// Tabela de municípios do IBGE.
//
// Lida de um arquivo de texto (uma linha por município: código de 7 dígitos,
// nome e, opcionalmente, o estado, separados por tabulação ou ";"; linhas que
// não começam por um código são ignoradas), ou fornecida pelo programa com
// DefinirTabela (por exemplo, a partir da tabela de municípios do banco).

struct TDoxCidade {
    int CodMunicipio = 0;
    QString Municipio;
    QString UF;
    int CodUF = 0;
};

class TDoxIBGE {
public:
    // Arquivo da tabela (caminho completo).
    QString CacheArquivo() const;
    void SetCacheArquivo(const QString& arquivo);

    // Tabela fornecida pelo chamador; enquanto definida, o arquivo não é lido.
    void DefinirTabela(const QList<TDoxCidade>& cidades);
    // Volta a usar o arquivo.
    void LimparTabela();

    // Buscas: preenchem Cidades() e devolvem quantas acharam. Lançam
    // EDoxDFeException quando o arquivo não pode ser lido.
    int BuscarPorCodigo(int codigo);
    // Nome sem distinguir maiúsculas nem acentos; UF vazia = qualquer estado.
    int BuscarPorNome(const QString& nome, const QString& uf = QString());
    const QList<TDoxCidade>& Cidades() const { return m_resultado; }

private:
    void GarantirCarregada();

    mutable std::recursive_mutex m_trava;
    QString m_arquivo;
    QString m_arquivoCarregado;
    bool m_fornecida = false;
    QList<TDoxCidade> m_tabela;
    QList<TDoxCidade> m_resultado;
};

// O objeto compartilhado, com o arquivo na pasta dada (a do programa quando
// vazia) e o nome do arquivo atual, ou "DoxIBGE.txt".
TDoxIBGE& CarregarTabelaIBGE(const QString& pasta = QString());
// Nome do município pelo código (e a UF em uf); "" quando não acha. Falha na
// leitura: lança EDoxDFeException quando gerarExcecao, senão devolve "".
QString BuscarMunicipioPorCodigo(int codigo, QString& uf, const QString& pasta = QString(),
    bool gerarExcecao = false);
// Código do primeiro município com o nome e a UF; 0 quando não acha.
int BuscarCodigoMunicipio(const QString& municipio, const QString& uf, const QString& pasta = QString());

// Município dos endereços escritos: fora do Brasil (país diferente de 1058;
// 0 conta como 1058) vira 9999999, "EXTERIOR", "EX". Com normatizar, um
// código 0 é buscado pelo nome e UF, ou um nome vazio pelo código, na tabela
// da pasta dada; falha na leitura da tabela deixa os valores como estavam.
void AjustarMunicipioUFDFe(int& cMun, QString& xMun, QString& UF, int cPais, bool normatizar,
    const QString& pastaMunicipios);

// Data e hora preenchida: nem nula, nem 30/12/1899.
bool DataHoraPreenchidaDFe(const QDateTime& dataHora);
// O instante representado por dataHora (hora local da máquina, UTC ou com
// deslocamento: vale o instante, não o relógio escrito) no fuso do estado
// (código IBGE), ou no deslocamento manual das configurações do processo
// (modo manual com um texto "-03:00" válido). Data inválida volta como está.
QDateTime DataHoraNoFusoUF(const QDateTime& dataHora, int cUF);
// O mesmo com as configurações de fuso dadas no lugar das do processo.
QDateTime DataHoraNoFusoUF(const QDateTime& dataHora, int cUF, const TTimeZoneConf& conf);
// O agora verdadeiro no fuso do estado (o mesmo critério acima): para a data
// e hora de emissão e o ano e mês da chave, qualquer que seja o fuso da máquina.
QDateTime AgoraNoFusoUF(int cUF);
// "2025-03-10T14:05:00-03:00": o instante no fuso do estado (DataHoraNoFusoUF)
// com o seu deslocamento; "" para data não preenchida.
QString DataHoraComFusoUF(const QDateTime& dataHora, int cUF);
QString DataHoraComFusoUF(const QDateTime& dataHora, int cUF, const TTimeZoneConf& conf);
// Deslocamento "-03:00", "+0100" ou "-3" em segundos; falso quando o texto
// não é um deslocamento (vazio, fora de -12:00 a +14:00, letras).
bool LerDeslocamentoUTC(const QString& texto, int& segundos);

// ---------------------------------------------------------------------------
// Outras

// Base64 do SHA-1 do CSRT seguido da chave (28 caracteres).
QString CalcularHashCSRT(const QString& csrt, const QString& chave);
// O elemento com a sua própria declaração de namespace (ou com a dada), com
// a declaração XML do texto na frente, quando havia.
QString ExtrairElementoComNameSpace(const QString& xml, const QString& nome, const QString& nameSpace);
// O texto contém "<signature" (sem distinguir maiúsculas).
bool XmlPossuiAssinatura(const QString& xml);
// Texto que declara UTF-8 nos primeiros 50 caracteres fica como está; outro
// perde a sua declaração XML (e os brancos antes dela) e ganha a de UTF-8.
QString ConverteXMLtoUTF8(const QString& xml);
// O texto sem a declaração XML do início (e sem brancos ou marca de ordem de
// bytes antes dela): o que entra dentro de outro documento, como o corpo SOAP.
QString RetirarDeclaracaoXml(const QString& xml);
